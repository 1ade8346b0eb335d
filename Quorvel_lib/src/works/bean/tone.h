#pragma once

#include <QString>
#include <utility>

namespace quorvel {

// One key from bar pos onwards: "-" for no key, else a name such as "F♯大调".
class Tone {
public:
    Tone(int pos, QString text) : pos_(pos), text_(std::move(text)) {}

    int pos() const { return pos_; }
    void set_pos(int pos);
    const QString& text() const { return text_; }
    void set_text(const QString& text) { text_ = text; }

private:
    int pos_;
    QString text_;
};

}  // namespace quorvel
