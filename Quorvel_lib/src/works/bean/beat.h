#pragma once

namespace quorvel {

// One time signature from bar pos onwards. The denominator is the note value of
// one beat (1 whole ... 16 sixteenth).
class Beat {
public:
    Beat(int pos, int numerator, int denominator)
        : pos_(pos), numerator_(numerator), denominator_(denominator) {}

    int pos() const { return pos_; }
    void set_pos(int pos);
    int numerator() const { return numerator_; }
    void set_numerator(int numerator);
    int denominator() const { return denominator_; }
    void set_denominator(int denominator);

private:
    int pos_;
    int numerator_;
    int denominator_;
};

}  // namespace quorvel
