#pragma once

#include <QString>
#include <cstdint>

namespace quorvel {

// One note of a quantified score, timed in seconds: a sung note, a slur note or
// a rest. The source note is the identity of the model note it came from (0 for
// a rest); the identity, unlike an address, cannot name a newer note once the
// model has dropped this one while a render still holds the score.
class QuantifiedNote {
public:
    static constexpr int kMaxPitch = 95;

    QuantifiedNote(int pitch, double duration, QString lyric, QString pronouncing);

    const QString& lyric() const { return lyric_; }
    const QString& pronouncing() const { return pronouncing_; }
    double consonant_length() const { return consonant_length_; }
    void set_consonant_length(double seconds) { consonant_length_ = seconds; }
    double breath_length() const { return breath_length_; }
    void set_breath_length(double seconds) { breath_length_ = seconds; }
    std::int64_t source_note() const { return source_note_; }
    void set_source_note(std::int64_t note_identity) { source_note_ = note_identity; }

    bool IsRest() const { return lyric_.isEmpty() && pronouncing_.isEmpty(); }
    // The model's slur rule, applied to the same two texts.
    bool IsSlur() const;

    int pitch;        // key number; 0 for a rest
    double duration;  // seconds, absorbed gaps included
    float rap_start = 0.0f;
    float rap_end = 0.0f;
    int tone = 1;
    float left_pitch = -1.0f;  // Hz, -1 unset
    float right_pitch = -1.0f;

private:
    QString lyric_;
    QString pronouncing_;
    double consonant_length_ = 0.0;
    double breath_length_ = 0.0;
    std::int64_t source_note_ = 0;
};

}  // namespace quorvel
