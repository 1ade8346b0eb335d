#include "view/midi/midi_export.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <sstream>

#include "models/works/user_work_center.h"
#include "util/file_util.h"
#include "util/singleton.h"
#include "models/works/current_work.h"
#include "works/bean/pattern_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kTicksPerQuarterNote = 480;
constexpr int kReservedEvents = 10000;
constexpr int kNoteOn = 0x90;
constexpr int kVelocity = 0x50;
constexpr int kProgramChange = 0xC0;
// A time signature's click comes every beat unit, counted in MIDI clocks (24 a
// quarter note), so a beat unit is at most a 32nd note; the file's quarter note
// holds eight 32nd notes.
constexpr int kClocksPerWholeNote = 96;
constexpr int kMaxDenominator = 32;
constexpr int kThirtySecondsPerQuarter = 8;

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(values.size()));
    for (const int value : values) {
        bytes.append(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

QList<std::shared_ptr<SingPattern>> SingPatternsWithNotes(const Work& work) {
    QList<std::shared_ptr<SingPattern>> result;
    for (const std::shared_ptr<Pattern>& pattern : work.GetSingPatterns()) {
        auto sing = std::dynamic_pointer_cast<SingPattern>(pattern);
        if (sing != nullptr && sing->note_count() > 0) {
            result.append(std::move(sing));
        }
    }
    return result;
}

// The soloed singing tracks when any is soloed, muted or not; else the unmuted ones.
QList<std::shared_ptr<PatternTrack>> ChosenSingTracks(const Work& work) {
    QList<std::shared_ptr<PatternTrack>> tracks;
    for (const std::shared_ptr<Track>& track : work.GetSingTracks()) {
        if (auto pattern_track = std::dynamic_pointer_cast<PatternTrack>(track)) {
            tracks.append(std::move(pattern_track));
        }
    }
    const bool any_solo = std::any_of(tracks.cbegin(), tracks.cend(), [](const auto& t) { return t->solo(); });
    QList<std::shared_ptr<PatternTrack>> chosen;
    for (const std::shared_ptr<PatternTrack>& track : tracks) {
        if (any_solo ? track->solo() : !track->mute()) {
            chosen.append(track);
        }
    }
    return chosen;
}

SmfEvent MetaEvent(int tick, unsigned char type, const QByteArray& content) {
    SmfEvent event(tick, Bytes({SmfEvent::kMetaStatus, type}));
    event.SetMetaData(content);
    return event;
}

void AppendNotes(const SingPattern& pattern, int track, SmfSequence* file) {
    const qint64 window_start = pattern.PlayStartTick();
    const qint64 window_end = pattern.PlayEndTick();
    for (const std::shared_ptr<Note>& note : pattern.notes()) {
        const qint64 song_start = qint64(pattern.real_pos()) + note->start();
        const qint64 song_end = song_start + note->width();
        if (song_start < window_start || song_end > window_end) {
            continue;  // a note the window cuts is not heard whole
        }
        // Names and lyrics go out in the local 8-bit encoding, UTF-8 on Linux, which
        // the import reads back unchanged.
        const QString& text = note->pronouncing().isEmpty() ? note->GetLyric() : note->pronouncing();
        const int key = note->key_index() & 0x7F;
        const int end = static_cast<int>(qint64(note->start()) + note->width());
        file->AppendEvent(track, MetaEvent(note->start(), SmfEvent::kMetaLyric, text.toLocal8Bit()));
        file->AppendEvent(track, SmfEvent(note->start(), Bytes({kNoteOn, key, kVelocity})));
        file->AppendEvent(track, SmfEvent(end, Bytes({kNoteOn, key, 0})));
    }
}

void AppendTempoMap(const Work& work, int track, SmfSequence* file) {
    for (int i = 0; i < work.tempo_count(); ++i) {
        const std::shared_ptr<Tempo> tempo = work.GetTempo(i);
        const double micros = std::trunc(60.0 / tempo->bpm() * 1000000.0 + 0.5);
        // A tempo the three bytes cannot hold (not positive, or slower than about
        // 3.6 bpm) would come out as garbage; no work the editors make has one.
        if (!(micros >= 1.0 && micros <= 0xFFFFFF)) {
            continue;
        }
        const auto value = static_cast<quint32>(micros);
        file->AppendEvent(track, MetaEvent(tempo->pos(), SmfEvent::kMetaSetTempo,
                                           Bytes({int(value >> 16), int(value >> 8), int(value)})));
    }
}

// The work's time signatures, each at the tick its bar starts.
void AppendTimeSignatures(const Work& work, int track, SmfSequence* file) {
    for (int i = 0; i < work.beat_count(); ++i) {
        const std::shared_ptr<Beat> beat = work.GetBeat(i);
        const int numerator = beat->numerator();
        const int denominator = beat->denominator();
        // The file keeps the denominator as a power of two and the numerator in a
        // byte; the editors make no other, and a garbled one is better left out.
        if (numerator < 1 || numerator > 0xFF || denominator < 1 || denominator > kMaxDenominator ||
            (denominator & (denominator - 1)) != 0) {
            continue;
        }
        int power = 0;
        while ((1 << power) < denominator) {
            ++power;
        }
        file->AppendEvent(track, MetaEvent(work.BeatStartTick(beat), SmfEvent::kMetaTimeSignature,
                                           Bytes({numerator, power, kClocksPerWholeNote / denominator,
                                                  kThirtySecondsPerQuarter})));
    }
}

}  // namespace

bool HasExportableNotes() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    return work != nullptr && !SingPatternsWithNotes(*work).isEmpty();
}

QString JoinAllLyrics() {
    QString text;
    if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        for (const std::shared_ptr<SingPattern>& pattern : SingPatternsWithNotes(*work)) {
            text += pattern->Describe();
        }
    }
    return text;
}

SmfSequence BuildMidiExport(const Work& work, const QString& tag_text) {
    SmfSequence file;
    file.set_ticks_per_quarter_note(kTicksPerQuarterNote);
    const QByteArray tag = tag_text.toUtf8();
    for (const std::shared_ptr<PatternTrack>& sing_track : ChosenSingTracks(work)) {
        bool first_pattern = true;
        for (const std::shared_ptr<Pattern>& candidate : sing_track->patterns()) {
            const auto pattern = std::dynamic_pointer_cast<SingPattern>(candidate);
            if (pattern == nullptr || pattern->note_count() == 0 || pattern->is_mute()) {
                continue;
            }
            const int track = file.AddTrack();
            file.ReserveEvents(track, kReservedEvents);
            file.AppendEvent(track, MetaEvent(0, SmfEvent::kMetaText, tag));
            file.AppendEvent(track, MetaEvent(0, SmfEvent::kMetaTrackName, pattern->name().toLocal8Bit()));
            file.AppendEvent(track, SmfEvent(0, Bytes({kProgramChange, 0})));
            AppendNotes(*pattern, track, &file);
            if (first_pattern) {
                AppendTempoMap(work, track, &file);
                AppendTimeSignatures(work, track, &file);
                first_pattern = false;
            }
        }
    }
    file.SortByTick();
    return file;
}

bool ExportMidiFile(const QString& path, const QString& tag_text) {
    try {
        const std::shared_ptr<Work> work = CurrentEditedWork();
        const Work no_work;
        SmfSequence file = BuildMidiExport(work != nullptr ? *work : no_work, tag_text);
        // Written beside the target and renamed over it, so a failed export never
        // leaves a half-written file where an earlier one stood.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            std::cerr << "ProjectError: could not write: " << path.toLocal8Bit().constData() << std::endl;
            return false;
        }
        std::ostringstream bytes(std::ios::binary);
        if (!file.Write(bytes)) {
            return false;
        }
        const std::string data = bytes.str();
        if (out.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) ||
            !FileUtil::CommitWhole(out)) {
            return false;
        }
        file.Clear();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace quorvel
