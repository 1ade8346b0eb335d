/*
 * Parses a JSON score and builds a Work in one pass: song-wide values first, then the entries of
 * the utterances, flattened into one list and sorted by position, become notes of a single
 * pattern. Pronunciations the score lacks are filled in afterwards from the text of the whole
 * song. Build and its helpers report failure by throwing through Fail, and Import turns that into
 * a null result with a code, so a half-built Work never reaches the caller.
 */
#include "works/project/json_score_importer.h"

#include "util/singleton.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"
#include "works/project/pitch_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {

const char kDefaultSingerId[] = "f532206c-47de-4103-9017-cbb91b3f9366";
const char kTrackColor[] = "#EC8E59";
constexpr int kTailTicks = 480;

void Fail(int code) { throw WorksParseError(code); }

// A missing key reads as an undefined value, which is no double, so it takes the fallback just
// like a value of the wrong type.
double NumberOr(const QJsonObject& object, const char* key, double fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : fallback;
}

// Whole numbers only; anything else (fractions, texts, huge values) is missing.
qint64 IntegerOr(const QJsonObject& object, const char* key, qint64 fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) {
        return fallback;
    }
    const double number = value.toDouble();
    // The bound keeps the cast defined and later products small enough for 64 bits.
    if (number != std::trunc(number) || std::fabs(number) > 2147483647.0) {
        return fallback;
    }
    return static_cast<qint64>(number);
}

QString StringOr(const QJsonObject& object, const char* key, const QString& fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

// A tick from score units, refused when the score places it out of reach.
int ToTick(double ticks) {
    // Casting a double outside the integer's range is undefined, so the value is clamped first;
    // 1e18 still lies far beyond the tick range and is refused.
    if (!std::isfinite(ticks) || !LoadLimits::IsTick(static_cast<qint64>(std::clamp(ticks, -1e18, 1e18)))) {
        Fail(WorksParseError::kProtoParseFailed);
    }
    return static_cast<int>(ticks);
}

// One Chinese character of the basic block U+4E00..U+9FA5, else "啦".
QString LyricOf(const QJsonObject& entry) {
    const QString text = StringOr(entry, "text", QString());
    // size() counts UTF-16 units, so a character stored as a surrogate pair also becomes "啦". Each
    // lyric is therefore exactly one unit long, which lets Build match readings to notes by index.
    if (text.size() == 1 && text[0].unicode() >= 0x4E00 && text[0].unicode() <= 0x9FA5) {
        return text;
    }
    return QStringLiteral("啦");
}

// A note that sings its own syllable, kept with its lyric in score order. The note is shared with
// the pattern, so a pronunciation set through this record reaches the pattern's note.
struct RecordedLyric {
    std::shared_ptr<Note> note;
    QString lyric;
};

}  // namespace

// An entry that is no object reads as an empty one and sorts at position 0. std::sort is not
// stable, so entries at equal positions come out in no fixed order.
bool JsonNoteLess(const QJsonValue& a, const QJsonValue& b) {
    return NumberOr(a.toObject(), "position", 0.0) < NumberOr(b.toObject(), "position", 0.0);
}

JsonScoreImporter::JsonScoreImporter(LyricReadings readings) : readings_(std::move(readings)) {}

// `error` may be null; the result alone then tells success from failure.
std::shared_ptr<Work> JsonScoreImporter::Import(const QByteArray& bytes, WorksParseError* error) const {
    try {
        std::shared_ptr<Work> work = Build(bytes);
        if (error != nullptr) {
            error->error_code = WorksParseError::kNoError;
        }
        return work;
    } catch (const WorksParseError& failure) {
        if (error != nullptr) {
            error->error_code = failure.error_code;
        }
        return nullptr;
    }
}

std::shared_ptr<Work> JsonScoreImporter::Build(const QByteArray& bytes) const {
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse_error);
    if (parse_error.error != QJsonParseError::NoError || document.isNull() || !document.isObject()) {
        Fail(WorksParseError::kJsonParseFailed);
    }
    const QJsonObject score = document.object();
    auto work = std::make_shared<Work>();

    const float bpm = static_cast<float>(NumberOr(score, "bpm", 120.0));
    if (!LoadLimits::IsBpm(bpm)) {
        Fail(WorksParseError::kBpmOutOfRange);
    }
    work->AddTempo(0, bpm);

    // Any text other than "eighth" counts as a quarter.
    const int denominator = StringOr(score, "beat_unit", QStringLiteral("quarter")) == QLatin1String("eighth") ? 8 : 4;
    const qint64 numerator = IntegerOr(score, "n_beats_one_measure", 1);
    if (!LoadLimits::IsTimeSignature(0, numerator, denominator)) {
        Fail(WorksParseError::kProtoParseFailed);
    }
    work->AddBeat(0, static_cast<int>(numerator), denominator);
    work->AddTone(0, StringOr(score, "clef", QStringLiteral("C")) + QStringLiteral("大调"));

    // One position unit is a quarter of the beat unit.
    const int unit = 480 / denominator;
    // IntegerOr keeps n_measure within 31 bits and the check above keeps the numerator at 32 or
    // less, so this 64-bit product cannot overflow.
    const qint64 length = IntegerOr(score, "n_measure", 12) * numerator * unit;
    if (length < 0 || length > LoadLimits::kMaxPatternTicks) {
        Fail(WorksParseError::kProtoParseFailed);
    }
    work->set_duration(static_cast<int>(length));

    // toArray gives an empty array for a missing or mistyped value, so that case ends as kNoNote
    // too.
    const QJsonArray utterances = score.value(QLatin1String("utterances")).toArray();
    if (utterances.isEmpty()) {
        Fail(WorksParseError::kNoNote);
    }
    auto track = std::make_shared<SingTrack>(QString::fromLatin1(kTrackColor), QString::fromLatin1(kDefaultSingerId));
    work->AddTrack(track);
    auto pattern = std::make_shared<SingPattern>(0, work->duration());
    track->AddPattern(pattern);

    std::vector<QJsonValue> entries;
    for (const QJsonValue& utterance : utterances) {
        for (const QJsonValue& entry : utterance.toArray()) {
            entries.push_back(entry);
        }
    }
    if (entries.empty()) {
        Fail(WorksParseError::kNoNote);
    }
    std::sort(entries.begin(), entries.end(), JsonNoteLess);

    // Moves the first entry to tick 0. With unit 120 and a first position of 8 the offset is 960,
    // and a note at position 10 starts at 1200 - 960 = 240. A leading rest counts as the first
    // entry, so the silence it stands for is kept.
    const double offset = unit * NumberOr(entries.front().toObject(), "position", 0.0);
    std::vector<RecordedLyric> recorded;
    bool pronunciation_missing = false;
    // Starts at the length computed from the measures, so notes can lengthen the pattern but never
    // shorten it.
    qint64 latest_end = pattern->real_dur();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const QString pitch = StringOr(entry, "pitch", QStringLiteral("C5"));
        if (pitch == QLatin1String("rest")) {
            continue;
        }
        const int key = Singleton<PitchTable>::Instance()->NameToKey(pitch);
        const int start = ToTick(unit * NumberOr(entry, "position", 0.0) - offset);
        const int width = ToTick(unit * NumberOr(entry, "duration", 0.0));
        auto note = std::make_shared<Note>(start, width, key);
        const bool slur = entry.value(QLatin1String("is_slur")).toBool(false);
        // A slur needs a note to continue; one that comes before the first note is sung as a
        // syllable of its own.
        if (slur && pattern->note_count() != 0) {
            note->set_lyric(QStringLiteral("-"));
            note->set_pronouncing(QStringLiteral("-"));
        } else {
            note->set_lyric(LyricOf(entry));
            QString pinyin = StringOr(entry, "pinyin", QString());
            if (pinyin.isEmpty()) {
                pinyin = QStringLiteral("la");
                pronunciation_missing = true;
            }
            note->set_pronouncing(pinyin);
            recorded.push_back({note, note->GetLyric()});
        }
        pattern->AddNote(note);
        latest_end = std::max<qint64>(latest_end, static_cast<qint64>(start) + width);
    }
    if (pattern->note_count() == 0) {
        Fail(WorksParseError::kNoNote);
    }
    // The syllables are looked up as one text, because a character's reading can depend on its
    // neighbours. Slurs are left out, as they carry no character.
    if (pronunciation_missing) {
        QString text;
        for (const RecordedLyric& entry : recorded) {
            text += entry.lyric;
        }
        const std::vector<std::string> readings = readings_.text_to_pinyin_list(text);
        // With a different count the readings would land on the wrong notes, so "la" stays.
        if (readings.size() == recorded.size()) {
            for (size_t i = 0; i < recorded.size(); ++i) {
                // A pinyin given by the score is kept, unless it is "la" itself.
                if (recorded[i].note->pronouncing() == QLatin1String("la")) {
                    recorded[i].note->set_pronouncing(QString::fromStdString(readings[i]));
                }
            }
        }
    }
    // Sized by the note that ends last, wherever it stands in the pattern.
    if (latest_end > LoadLimits::kMaxPatternTicks) {
        Fail(WorksParseError::kProtoParseFailed);
    }
    pattern->set_real_dur(static_cast<int>(latest_end));
    pattern->set_play_dur(static_cast<int>(latest_end));
    work->set_duration(std::max(work->duration(), pattern->real_pos() + pattern->real_dur() + kTailTicks));
    work->ValidateNotes(pattern);
    return work;
}

}  // namespace quorvel
