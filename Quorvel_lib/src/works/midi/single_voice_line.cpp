/*
 * Reduces the note-ons and note-offs of one track to a line with one note sounding at a time.
 * held_ lists the notes whose note-off is still to come, newest last; line_ collects the result. A
 * line note starts with width -1 and gets its real width when a later event cuts it. Events must
 * come in tick order, then ApplyLyrics, then TakeNotes, which empties both lists.
 */
#include "works/midi/single_voice_line.h"

#include <cstdlib>

#include "util/pinyin/pinyin.h"

namespace quorvel {
namespace {

const QString kSlur = QStringLiteral("-");
const QString kDefaultLyric = QStringLiteral("啦");
const QString kDefaultPronunciation = QStringLiteral("la");

}  // namespace

void SingleVoiceLine::NoteOn(int tick, int length, int key) {
    bool slur = false;
    // With nothing held, the last line note already has its width; cutting it again would stretch
    // it over the rest.
    if (!held_.empty()) {
        CutLastAt(tick);
        // Only a note that ends right where this one starts leaves a fresh syllable.
        const HeldNote& newest = held_.back();
        // Held {0, 480}: a note-on at 480 that comes before the note-off gives no slur, one at 240
        // does.
        slur = qint64(newest.start) + newest.length != tick;
    }
    Append(tick, key, slur);
    held_.push_back({tick, length, key});
}

void SingleVoiceLine::NoteOff(int tick, int length, int key) {
    if (held_.empty()) {
        return;
    }
    auto match = held_.begin();
    while (match != held_.end() && match->length != length) {
        ++match;
    }
    const bool found = match != held_.end();
    const bool was_newest = found && match + 1 == held_.end();
    if (found) {
        held_.erase(match);
    }
    // Held {0, 960, 60} and {240, 240, 64}: the note-off at 480 with length 240 ends the newest
    // and starts a slur on key 60. When an older note ends, the line stays as it is.
    if (found && !held_.empty()) {
        if (was_newest) {
            CutLastAt(tick);
            Append(tick, ReturnKey(tick, key), true);
        }
        return;
    }
    CutLastAt(tick);
}

// Needs a non-empty held_. With 60 and 67 sounding, releasing 64 returns 67 (distance 3 against
// 4); a tie keeps the earlier note.
int SingleVoiceLine::ReturnKey(int tick, int released_key) const {
    int best_key = held_.front().key;
    int best_distance = std::abs(best_key - released_key);
    for (const HeldNote& note : held_) {
        const bool sounding = note.start < tick && tick < qint64(note.start) + note.length;
        if (sounding && std::abs(note.key - released_key) < best_distance) {
            best_key = note.key;
            best_distance = std::abs(note.key - released_key);
        }
    }
    return best_key;
}

void SingleVoiceLine::CutLastAt(int tick) {
    if (!line_.isEmpty()) {
        const std::shared_ptr<Note>& last = line_.last();
        last->set_width(static_cast<int>(qint64(tick) - last->start()));
    }
}

void SingleVoiceLine::Append(int tick, int key, bool slur) {
    auto note = std::make_shared<Note>(tick, -1, key);
    note->set_lyric(slur ? kSlur : kDefaultLyric);
    note->set_pronouncing(slur ? kSlur : kDefaultPronunciation);
    line_.append(std::move(note));
}

void SingleVoiceLine::ApplyLyrics(const QStringList& lyrics) {
    for (int k = 0; k < line_.size(); ++k) {
        Note& note = *line_[k];
        if (note.GetLyric() == kSlur) {
            continue;
        }
        const QString text = lyrics.value(k);
        if (text.isEmpty()) {
            note.set_lyric(kDefaultLyric);
            note.set_pronouncing(kDefaultPronunciation);
            continue;
        }
        const QString syllable = QString::fromStdString(HanziToPinyin(text));
        note.set_lyric(text);
        note.set_pronouncing(syllable.isEmpty() ? text : syllable);
    }
}

QList<std::shared_ptr<Note>> SingleVoiceLine::TakeNotes() {
    QList<std::shared_ptr<Note>> notes;
    notes.reserve(line_.size());
    for (std::shared_ptr<Note>& note : line_) {
        // Drops notes never cut (-1) and those cut at their own start tick.
        if (note->width() >= 1) {
            notes.append(std::move(note));
        }
    }
    line_.clear();
    held_.clear();
    return notes;
}

}  // namespace quorvel
