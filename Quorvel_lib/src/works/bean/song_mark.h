#pragma once

#include <QString>
#include <utility>

namespace quorvel {

// A named position (tick) on the timeline.
class SongMark {
public:
    SongMark(int pos, QString text) : pos_(pos), text_(std::move(text)) {}

    int pos() const { return pos_; }
    void set_pos(int pos) { pos_ = pos; }
    const QString& text() const { return text_; }
    void set_text(const QString& text) { text_ = text; }

private:
    int pos_;
    QString text_;
};

}  // namespace quorvel
