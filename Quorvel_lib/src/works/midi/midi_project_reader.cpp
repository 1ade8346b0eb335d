/*
 * Turns the bytes of a standard MIDI file into tempo entries and singing patterns on a grid of 480
 * ticks per quarter note. Parse makes a reader, lets Read decode the sequence and pair its notes,
 * then lets ToProject walk the tracks and pass their note events through a SingleVoiceLine to get
 * the notes of each pattern. Read must succeed first, because ToProject uses its paired ticks and
 * time division. Bytes that cannot be read, a refused pattern length and an exception all reach
 * the caller of Parse as null.
 */
#include "works/midi/midi_project_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "works/midi/single_voice_line.h"
#include "works/project/load_limits.h"

namespace quorvel {
namespace {

constexpr int kTicksPerQuarterNote = 480;
constexpr float kServiceBpm = 120.0f;

// Casting NaN or an out-of-range double to int is undefined, so both are handled before the cast,
// which drops the fraction.
int ClampToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

// Microseconds per quarter note in three bytes, big-endian; 0 for an event of
// another size and for the value 0, which has no tempo.
float SetTempoBpm(const SmfEvent& event) {
    if (event.size() != 6) {
        return 0.0f;
    }
    // The first three bytes are status, type and length. Data bytes 07 A1 20 give 500000
    // microseconds, hence 60000000 / 500000 = 120 bpm.
    const int micros = (event.ByteAt(3) << 16) | (event.ByteAt(4) << 8) | event.ByteAt(5);
    return micros == 0 ? 0.0f : static_cast<float>(60000000.0 / micros);
}

}  // namespace

MidiProjectReader::MidiProjectReader(bool a2m_mode, std::shared_ptr<Tempo> project_tempo)
    : a2m_mode_(a2m_mode), project_tempo_(std::move(project_tempo)) {}

bool MidiProjectReader::Read(const QByteArray& bytes) {
    if (!sequence_.Read(bytes) || sequence_.ticks_per_quarter_note() <= 0) {
        return false;
    }
    sequence_.PairNotes();
    return true;
}

int MidiProjectReader::TickTo480(int file_tick) const {
    const int division = sequence_.ticks_per_quarter_note();
    if (division <= 0) {
        return 0;
    }
    // The product is 64-bit because a large file tick times 480 exceeds int. With a division of
    // 96, file tick 144 becomes 144 * 480 / 96 = 720.
    const qint64 tick = qint64(file_tick) * kTicksPerQuarterNote / division;
    if (a2m_mode_ && project_tempo_ != nullptr) {
        // Scaling by the project tempo over 120 keeps the duration in seconds: at 90 bpm, tick 480
        // becomes 360, and both last half a second at their own tempo.
        return ClampToInt(project_tempo_->bpm() / kServiceBpm * static_cast<float>(tick));
    }
    return ClampToInt(static_cast<double>(tick));
}

std::shared_ptr<MidiProject> MidiProjectReader::ToProject(int offset, int range_start, int range_end) const {
    auto project = std::make_shared<MidiProject>();
    LoadLimits limits;
    // An empty or reversed range turns cutting off, and each track is then taken whole. The 64-bit
    // subtraction cannot overflow.
    const bool cut_to_range = a2m_mode_ && qint64(range_end) - range_start > 0;
    for (const SmfSequence::Track& events : sequence_.tracks()) {
        SingleVoiceLine line;
        QStringList lyrics;
        bool has_lyrics = false;
        QString own_name;
        bool has_name = false;
        for (const SmfEvent& event : events) {
            if (event.IsMeta(SmfEvent::kMetaSetTempo)) {
                const float bpm = SetTempoBpm(event);
                // A zero value would be an infinite tempo; such an entry is left out.
                if (bpm > 0.0f) {
                    project->tempos.append(std::make_shared<Tempo>(TickTo480(event.tick()), bpm));
                }
            } else if (event.IsMeta(SmfEvent::kMetaTrackName) && event.size() >= 3) {
                project->track_names.append(QString::fromUtf8(event.MetaData()));
                // The exchange returns the old flag, so only the first name event sets own_name,
                // even if its text is empty.
                if (!std::exchange(has_name, true)) {
                    own_name = project->track_names.last();
                }
            } else if (event.IsMeta(SmfEvent::kMetaLyric) && event.size() >= 3) {
                lyrics.append(QString::fromUtf8(event.MetaData()));
                has_lyrics = true;
            } else if (event.size() == 3 && event.IsNoteOn()) {
                line.NoteOn(TickTo480(event.tick()), TickTo480(event.paired_ticks()), event.Key());
            } else if (event.size() == 3 && event.IsNoteOff()) {
                line.NoteOff(TickTo480(event.tick()), TickTo480(event.paired_ticks()), event.Key());
            }
        }
        // Lyrics wait until the track's events are all read, so both they and the notes are
        // complete when matched.
        if (has_lyrics) {
            line.ApplyLyrics(lyrics);
        }
        const QList<std::shared_ptr<Note>> notes = line.TakeNotes();
        if (notes.isEmpty()) {
            continue;
        }
        std::shared_ptr<SingPattern> pattern;
        if (cut_to_range) {
            const qint64 range_length = qint64(range_end) - range_start;
            if (!limits.TakePattern(range_length)) {
                return nullptr;
            }
            pattern = std::make_shared<SingPattern>(range_start, static_cast<int>(range_length));
            pattern->Print();
            for (const std::shared_ptr<Note>& note : notes) {
                note->Print();
                const qint64 start = qint64(offset) + note->start();
                // Only notes lying wholly inside the range are kept, rebased to its start. With
                // offset 1920 and range 1920 to 3840, a note at 480 of width 240 stays at 480,
                // while one at 1800 would end at 3960 and is dropped.
                if (start >= range_start && start + note->width() <= range_end) {
                    note->set_start(static_cast<int>(start - range_start));
                    pattern->AddNote(note);
                }
            }
        } else {
            // One quarter note is the minimum length; the latest note end can only raise it.
            qint64 length = kTicksPerQuarterNote;
            for (const std::shared_ptr<Note>& note : notes) {
                length = std::max(length, qint64(note->start()) + note->width());
            }
            if (!limits.TakePattern(length)) {
                return nullptr;  // far longer than any song: a broken or hostile file
            }
            pattern = std::make_shared<SingPattern>(offset, static_cast<int>(length));
            for (const std::shared_ptr<Note>& note : notes) {
                pattern->AddNote(note);
            }
        }
        // Reached even when cutting dropped every note, which leaves an empty pattern. Appending
        // to both lists together keeps their indices aligned.
        project->patterns.append(std::move(pattern));
        project->pattern_names.append(own_name);
    }
    return project;
}

std::shared_ptr<MidiProject> MidiProjectReader::Parse(const QByteArray& bytes, int offset, int range_start,
                                                      int range_end, bool a2m_mode,
                                                      std::shared_ptr<Tempo> project_tempo) {
    try {
        MidiProjectReader reader(a2m_mode, std::move(project_tempo));
        if (!reader.Read(bytes)) {
            return nullptr;
        }
        return reader.ToProject(offset, range_start, range_end);
    } catch (...) {
        return nullptr;  // the track view tells the user the file could not be read
    }
}

}  // namespace quorvel
