/*
 * Reads the older binary project format into a model and converts that model to a Work. The tempo
 * and time signature lists are checked first, since the bar length used for the pitch points comes
 * from the first signature. Each singing track then becomes a track with one pattern: its notes
 * are measured, the curve memory is booked, and only then is the pattern created and filled with
 * notes, pronunciations and pitch. A value out of range abandons the whole import with a null
 * result.
 */
#include "works/project/old_project_importer.h"

#include "quorvel_model.pb.h"
#include "util/color_palette.h"
#include "util/singleton.h"
#include "works/bean/beat.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"
#include "works/project/project_file_manager.h"
#include "works/project/qnrbf/qnrbf_stream.h"
#include "works/project/qnrbf/qv_singing_track.h"

#include <QDebug>
#include <QRegularExpression>

#include <glog/logging.h>

#include <algorithm>
#include <limits>

namespace quorvel {

namespace {

const char kDefaultSingerId[] = "f532206c-47de-4103-9017-cbb91b3f9366";
constexpr int kLoopEnd = 7680;
constexpr int kTailTicks = 480;
constexpr int kOldKeyOffset = 12;
constexpr float kOldPitchOffset = 11.0f;

// The song-wide lists of an older project, refused when a later step would read
// an empty list or divide by zero.
bool AddSongLists(const QNrbf::QvAppModel& model, Work* work) {
    if (model.tempos.isEmpty() || model.time_signatures.isEmpty()) {
        return false;
    }
    // Entries go into the work as they are checked, so after a false result the work is partly
    // filled and must be dropped, as Import does.
    bool first = true;
    for (const QNrbf::QvTempo& tempo : model.tempos) {
        LOG(INFO) << tempo.pos << ", " << tempo.value;
        // Tempos are stored in hundredths: 12000 is 120 bpm.
        const float bpm = static_cast<float>(tempo.value) / 100.0f;
        if (tempo.pos < 0 || !LoadLimits::IsTick(tempo.pos) || !LoadLimits::IsBpm(bpm)) {
            return false;
        }
        // The tempo map must start at tick 0, as in the current format.
        work->AddTempo(first ? 0 : tempo.pos, bpm);
        first = false;
    }
    for (const QNrbf::QvTimeSignature& sig : model.time_signatures) {
        if (!LoadLimits::IsTimeSignature(sig.bar, sig.numerator, sig.denominator)) {
            return false;
        }
        work->AddBeat(sig.bar, sig.numerator, sig.denominator);
    }
    return true;
}

// Removes each character that is not Han, so "a好1" becomes "好". Several Han characters in one
// lyric all stay.
QString HanOnly(const QString& lyric) {
    static const QRegularExpression kNotHan(QStringLiteral("[^\\p{Han}]"));
    QString han = lyric;
    han.remove(kNotHan);
    return han.isEmpty() ? QStringLiteral("啦") : han;
}

}  // namespace

OldProjectImporter::OldProjectImporter(LyricReadings readings) : readings_(std::move(readings)) {}

// Failures return null and leave `error` untouched; only success writes to it.
std::shared_ptr<Work> OldProjectImporter::Import(const QByteArray& bytes, WorksParseError* error) const {
    auto work = std::make_shared<Work>();
    QNrbfStream stream(bytes);
    QString magic;
    QString version;
    stream >> magic;
    stream >> version;
    if (stream.status() != QDataStream::Ok || magic != QLatin1String("QVPF")) {
        qDebug() << "Failed to read version";
        return nullptr;
    }
    QNrbf::QvAppModel model;
    stream >> model;
    if (stream.status() != QDataStream::Ok) {
        qDebug() << "Failed to parse content";
        return nullptr;
    }
    qDebug() << "Successfully load file";
    if (!AddSongLists(model, work.get())) {
        qDebug() << "Invalid tempo or time signature";
        return nullptr;
    }
    work->AddTone(0, QStringLiteral("-"));
    work->master().set_volume(1.0f);
    work->set_loop_start(0);
    work->set_loop_end(kLoopEnd);

    const std::shared_ptr<Beat> first_beat = work->GetBeat(0);
    // 1920 ticks make a whole note, so 3/4 gives 480 * 3 = 1440 and 6/8 gives 240 * 6 = 1440.
    // AddSongLists has made sure that a first signature exists.
    const int bar_ticks = (1920 / first_beat->denominator()) * first_beat->numerator();
    LoadLimits limits;
    // Kept across tracks: a pattern is at least as long as those before it. If the first track
    // ends at 1920 and the second at 960, both patterns get 1920 ticks. The last value also sets
    // the work's duration.
    qint64 longest = 0;
    for (const auto& record : model.tracks) {
        if (!record || record->Kind() != QNrbf::QvSingingTrack::kKind) {
            continue;
        }
        // The Kind() test above is what makes this static_cast valid.
        const auto& old_track = static_cast<const QNrbf::QvSingingTrack&>(*record);
        auto track = std::make_shared<SingTrack>();
        track->set_ai_singer_id(QString::fromLatin1(kDefaultSingerId));
        track->set_volume(static_cast<float>(old_track.volume));
        track->set_pan(static_cast<float>(old_track.pan));
        track->set_mute(old_track.mute);
        track->set_solo(old_track.solo);
        track->set_name(old_track.name);
        track->set_color(Singleton<ColorPalette>::Instance()->NextColor(-1));

        // Sized by the note that ends last, wherever it stands in the list.
        for (const QNrbf::QvNote& note : old_track.notes) {
            // This filter must match the one in the loop that adds the notes, or the pattern's
            // length would not fit its notes.
            if (note.marker != 0) {
                continue;
            }
            if (!LoadLimits::IsTick(note.start) || !LoadLimits::IsLength(note.length)) {
                return nullptr;
            }
            longest = std::max<qint64>(longest, static_cast<qint64>(note.start) + note.length);
        }
        // Comes before the pattern is created, so an oversized one is refused without allocating
        // its curves. It also limits `longest` to 2^23, which makes the cast below lossless.
        if (!limits.TakePattern(longest)) {
            return nullptr;
        }
        auto pattern = std::make_shared<SingPattern>(0, static_cast<int>(longest));
        for (const QNrbf::QvNote& old_note : old_track.notes) {
            if (old_note.marker != 0) {
                continue;
            }
            // Key 72 becomes 60. The subtraction is done in 64 bits and held at the smallest int,
            // because a key near that limit would overflow.
            const int key = static_cast<int>(std::max<qint64>(static_cast<qint64>(old_note.key) - kOldKeyOffset,
                                                              std::numeric_limits<int>::min()));
            auto note = std::make_shared<Note>(old_note.start, old_note.length, key);
            if (old_note.lyric == QLatin1String("-")) {
                note->set_lyric(QStringLiteral("-"));
                note->set_pronouncing(QStringLiteral("-"));
            } else {
                const QString lyric = HanOnly(old_note.lyric);
                note->set_lyric(lyric);
                // A first reading, from the note's lyric alone; it remains when the look-up over
                // the whole pattern below gives a different number of readings than there are
                // notes.
                note->set_pronouncing(QString::fromStdString(readings_.hanzi_to_pinyin(lyric)));
            }
            pattern->AddNote(note);
        }
        if (pattern->note_count() > 0) {
            // Reads the lyrics in context and replaces the pronunciations set above, but only when
            // there is one reading per note; otherwise they would shift onto the wrong notes.
            const std::vector<std::string> readings = readings_.text_to_pinyin_list(pattern->LyricsText(0, false));
            if (readings.size() == static_cast<size_t>(pattern->note_count())) {
                for (int i = 0; i < pattern->note_count(); ++i) {
                    pattern->NoteRef(i)->set_pronouncing(QString::fromStdString(readings[static_cast<size_t>(i)]));
                }
            }
        }
        if (old_track.pitch_points) {
            // The points go through a project message so that LoadCurve, which takes such nodes,
            // can fill the pattern's curve.
            proto::SingingPattern holder;
            QString text;
            for (const QNrbf::QvPitchPoint& point : *old_track.pitch_points) {
                // Point positions run one bar ahead of the note ticks: in 4/4 a point at 2000
                // lands on 80, and points up to 1920 are dropped.
                const qint64 pos = static_cast<qint64>(point.pos) - bar_ticks;
                if (pos <= 0) {
                    continue;
                }
                // 7100 becomes 71 - 11 = 60. Results below 0 all become -1, the value that marks a
                // tick without pitch: 1050 gives -0.5 and is stored as -1.
                float value = static_cast<float>(point.value) / 100.0f - kOldPitchOffset;
                if (value < 0.0f) {
                    value = -1.0f;
                }
                proto::LineParamNode* node = holder.add_edited_pitch_line();
                node->set_pos(static_cast<int>(pos));
                node->set_value(value);
                text += QStringLiteral("(%1, %2)").arg(pos).arg(static_cast<double>(value), 0, 'f', 6);
            }
            LOG(INFO) << "Old project user pitch: " << text.toStdString();
            ProjectFileManager::LoadCurve(holder.edited_pitch_line(), pattern, 0);
        }
        track->AddPattern(pattern);
        work->ValidateNotes(pattern);
        work->AddTrack(track);
    }
    // A project without singing tracks still loads, with a duration of just the 480 tail ticks.
    work->set_duration(static_cast<int>(longest + kTailTicks));
    if (error != nullptr) {
        error->error_code = WorksParseError::kNoError;
    }
    return work;
}

}  // namespace quorvel
