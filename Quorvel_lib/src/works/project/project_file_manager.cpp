/*
 * Turns project and score files into a Work and writes a Work back as one protobuf root message.
 * Load picks a reader by suffix; on the protobuf path LoadProtoFile parses the root message and
 * ModelToWork converts it, with song fields and lists first, then tracks, then the version
 * upgrade. The reading helpers reject bad input by throwing WorksParseError through Fail, and
 * ModelToWork turns that into a code in the caller's record. Save streams the tracks one by one,
 * while WorkToModel builds the whole message in memory. Fields the schema does not know travel as
 * raw bytes on the work, its tracks, patterns and notes.
 */
#include "works/project/project_file_manager.h"

#include "quorvel_model.pb.h"
#include "util/constants.h"
#include "util/file_util.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/audio_relinker.h"
#include "works/project/curve_lines.h"
#include "works/project/json_score_importer.h"
#include "works/project/load_limits.h"
#include "works/project/lyric_readings.h"
#include "works/project/old_project_importer.h"
#include "works/project/project_version_upgrade.h"
#include "works/project/track_record_encoder.h"
#include "works/project/wire_bytes.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QVersionNumber>

#include <glog/logging.h>
#include <google/protobuf/arena.h>
#include <google/protobuf/unknown_field_set.h>

namespace quorvel {

namespace {


// Accepts a null record, so the loaders can report without checking whether the caller wants the
// code.
void Report(WorksParseError* error, int code) {
    if (error != nullptr) {
        error->error_code = code;
    }
}

// Only for code that runs under ModelToWork, whose catch block turns the exception into an error
// code; thrown from elsewhere it would leave the class.
void Fail(int code) { throw WorksParseError(code); }

// The size is passed along, so a zero byte inside the text does not cut it short.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string ToUtf8(const QString& text) { return text.toStdString(); }

// What a later version stored beyond this schema, kept to be written back.
QByteArray LaterFields(const google::protobuf::Message& message) {
    // The unknown field set covers this message only, not the messages nested in it, which is why
    // the track, pattern and note readers each call this for their own message.
    const google::protobuf::UnknownFieldSet& fields = message.GetReflection()->GetUnknownFields(message);
    // Almost every message has none: a long work reads tens of thousands of notes.
    if (fields.empty()) {
        return QByteArray();
    }
    std::string bytes;
    fields.SerializeToString(&bytes);
    return QByteArray::fromStdString(bytes);
}

// A tick out of range gives up the whole load; the note or pattern holding it is not skipped on
// its own.
void CheckTick(qint64 tick) {
    if (!LoadLimits::IsTick(tick)) {
        Fail(WorksParseError::kProtoParseFailed);
    }
}

void ReadNote(const proto::Note& message, const std::shared_ptr<SingPattern>& pattern) {
    // Both ticks are checked before the Note is built, so its constructor does not see a refused
    // position or width.
    CheckTick(message.start_pos());
    CheckTick(message.width_pos());
    auto note = std::make_shared<Note>(message.start_pos(), message.width_pos(), message.key_index());
    note->set_lyric(FromUtf8(message.lyric()));
    note->set_pronouncing(FromUtf8(message.pronouncing()));
    note->SetUserConsonantLen(message.user_consonant_len());
    note->set_user_sp_len(message.user_sp_len());
    note->set_tone(message.tone());
    note->left_pitch = message.left_pitch();
    note->right_pitch = message.right_pitch();
    note->set_later_fields(LaterFields(message));
    // An absent vibrato, or one whose end is not after its start, is ignored and the note keeps
    // the vibrato state it was constructed with. A range of 0 to 0 therefore counts as no vibrato.
    if (message.has_vibrato() && message.vibrato().end() > message.vibrato().start()) {
        const proto::Vibrato& v = message.vibrato();
        note->vibrato()->Set(v.start(), v.end(), v.frequency(), v.amplitude(), v.phase(), v.attack_x(),
                             v.attack_y(), v.release_x(), v.release_y());
    }
    pattern->AddNote(note);
}

std::shared_ptr<Track> ReadSingingTrack(const proto::SingingTrack& message, Work* work, LoadLimits* limits) {
    auto track = std::make_shared<SingTrack>();
    track->set_volume(message.volume());
    track->set_pan(message.pan());
    track->set_mute(message.mute());
    track->set_name(FromUtf8(message.name()));
    track->set_solo(message.solo());
    track->set_color(FromUtf8(message.color()));
    track->set_track_type(1);
    track->set_ai_singer_id(FromUtf8(message.ai_singer_id()));
    track->set_is_reverb_open(message.is_reverb_open());
    track->set_reverb_type(message.reverb_type());
    track->set_reverb_db(message.reverb_db());
    // Has to be set before the pattern loop, which reads is_rap_track back from the track to
    // choose each pattern's rap type.
    track->set_is_rap_track(message.is_rap_track());
    track->set_later_fields(LaterFields(message));
    for (const proto::SingingPattern& stored : message.pattern_list()) {
        // The length goes through the shared LoadLimits before the SingPattern is built, so a
        // refused duration never reaches the constructor. The limits object comes from the caller
        // and is the same one for all singing tracks of a project.
        if (stored.play_pos() < 0 || !limits->TakePattern(stored.real_dur())) {
            Fail(WorksParseError::kProtoParseFailed);
        }
        CheckTick(stored.real_pos());
        CheckTick(stored.play_pos());
        CheckTick(stored.play_dur());
        auto pattern = std::make_shared<SingPattern>(FromUtf8(stored.name()), stored.real_pos(), stored.real_dur(),
                                                     stored.play_pos(), stored.play_dur());
        pattern->set_is_mute(stored.is_mute());
        // On a rap track a stored 0 becomes 1 and other values are kept, so 0 gives 1 and 2 gives
        // 2. On a track that is not rap the stored value is ignored and the type is -1.
        pattern->set_rap_type(track->is_rap_track() ? (stored.rap_type() == 0 ? 1 : stored.rap_type()) : -1);
        pattern->set_sing_method_id(FromUtf8(stored.sing_method_id()));
        pattern->set_later_fields(LaterFields(stored));
        for (const proto::Note& note : stored.note_list()) {
            ReadNote(note, pattern);
        }
        // LoadCurve takes real_pos and the curve lists from the pattern, so the pattern must be
        // constructed with its final position and length before these calls.
        ProjectFileManager::LoadCurve(stored.edited_pitch_line(), pattern, CurveLines::kPitch);
        ProjectFileManager::LoadCurve(stored.edited_energy_value_line(), pattern, CurveLines::kStrength);
        ProjectFileManager::LoadCurve(stored.edited_volume_line(), pattern, CurveLines::kVolume);
        track->AddPattern(pattern);
        // Runs once the notes and curves are in place. The tempos and beats are already in the
        // work as well, because ConvertModel reads the song lists before any track.
        work->ValidateNotes(pattern);
    }
    return track;
}

// An audio pattern whose file has gone keeps its stored path, so that saving the
// project again does not lose the clip; the engine has nothing to play for it.
std::shared_ptr<Track> ReadAudioTrack(const proto::AudioTrack& message, const QString& opened_from) {
    auto track = std::make_shared<AudioTrack>();
    track->set_volume(message.volume());
    track->set_pan(message.pan());
    track->set_mute(message.mute());
    track->set_name(FromUtf8(message.name()));
    track->set_solo(message.solo());
    track->set_color(FromUtf8(message.color()));
    track->set_track_type(0);
    track->set_later_fields(LaterFields(message));
    for (const proto::AudioPattern& stored : message.pattern_list()) {
        CheckTick(stored.real_pos());
        CheckTick(stored.real_dur());
        CheckTick(stored.play_pos());
        CheckTick(stored.play_dur());
        QString path = FromUtf8(stored.audio_file_path());
        // The stored path wins when a file is there. Only otherwise is Relink asked, with the
        // location the project was opened from, and whatever it returns becomes the pattern's
        // path.
        if (!QFile::exists(path)) {
            path = AudioRelinker::Relink(path, opened_from);
        }
        auto pattern = std::make_shared<AudioPattern>(path, FromUtf8(stored.name()), stored.real_pos(),
                                                      stored.real_dur(), stored.play_pos(), stored.play_dur());
        pattern->set_rising_falling_tone(stored.rising_falling_tone());
        pattern->set_is_mute(stored.is_mute());
        pattern->set_later_fields(LaterFields(stored));
        track->AddPattern(pattern);
    }
    return track;
}

// Fills tempos, marks, beats and tones. A project without any tempo is refused, while empty mark
// and beat lists are accepted and an empty tone list gets a substitute below.
void ReadSongLists(const proto::AppModel& model, Work* work) {
    if (model.tempo_list_size() == 0) {
        Fail(WorksParseError::kProtoParseFailed);
    }
    bool first = true;
    for (const proto::SongTempo& tempo : model.tempo_list()) {
        // Negative positions are refused separately, so the rule holds whatever IsTick accepts
        // below zero.
        if (tempo.pos() < 0 || !LoadLimits::IsTick(tempo.pos())) {
            Fail(WorksParseError::kProtoParseFailed);
        }
        // Tempos are stored in hundredths of a beat per minute: 12050 reads as 120.5. The range
        // check works on the converted value and has its own error code.
        const float bpm = static_cast<float>(tempo.tempo()) / 100.0f;
        if (!LoadLimits::IsBpm(bpm)) {
            Fail(WorksParseError::kBpmOutOfRange);
        }
        // The first tempo is moved to tick 0 whatever position it was stored with, so the start of
        // the song is covered by a tempo. A list stored at 480 and 960 comes in at 0 and 960.
        work->AddTempo(first ? 0 : tempo.pos(), bpm);
        first = false;
    }
    for (const proto::SongMark& mark : model.mark_list()) {
        work->AddMark(mark.pos(), FromUtf8(mark.mark()));
    }
    for (const proto::SongBeat& beat : model.beat_list()) {
        const int numerator = beat.beat_size().numerator();
        const int denominator = beat.beat_size().denominator();
        if (!LoadLimits::IsTimeSignature(beat.pos(), numerator, denominator)) {
            Fail(WorksParseError::kProtoParseFailed);
        }
        work->AddBeat(beat.pos(), numerator, denominator);
    }
    // With no tone list, the single current_tone applies from tick 0. When a list exists,
    // current_tone is not read.
    if (model.tone_list_size() == 0) {
        work->AddTone(0, FromUtf8(model.current_tone()));
    }
    for (const proto::SongTone& tone : model.tone_list()) {
        work->AddTone(tone.pos(), FromUtf8(tone.tone()));
    }
}

// Packed tracks hold the dense curve lines; unpacking them on an arena saves one
// allocation per node.
template <typename Message>
const Message& Unpack(const google::protobuf::Any& packed, google::protobuf::Arena* arena) {
    // The arena owns the message, so the returned reference is valid only as long as the caller's
    // arena lives. On failure the exception leaves nothing to free by hand.
    auto* message = google::protobuf::Arena::CreateMessage<Message>(arena);
    if (!packed.UnpackTo(message)) {
        Fail(WorksParseError::kProtoParseFailed);
    }
    return *message;
}

// Checks the version before anything is built, and throws on the first bad value, so a half-filled
// Work is released with its shared pointer and never handed out.
std::shared_ptr<Work> ConvertModel(const proto::AppModel& model, const QString& opened_from) {
    // QVersionNumber compares number by number, so 1.10 is newer than 1.9, which a text comparison
    // would get wrong. An empty string gives a null version, which does not count as newer and
    // passes this check.
    const QVersionNumber version = QVersionNumber::fromString(FromUtf8(model.version()));
    if (version > project_version) {
        Fail(WorksParseError::kVersionMismatch);
    }
    if (model.piano_cells() <= 0) {
        Fail(WorksParseError::kProtoParseFailed);
    }
    auto work = std::make_shared<Work>();
    work->set_project_file_path(opened_from);
    // Keeps the version read from the file, not the current one. The upgrade step at the end
    // receives nothing but the work, so this is where it can learn the file's age.
    work->set_version(version);
    work->set_duration(model.duration());
    work->master().set_volume(model.master().volume());
    work->set_piano_cells(model.piano_cells());
    work->set_loop_start(model.loop_start());
    work->set_loop_end(model.loop_end());
    work->set_is_open_adsorb(model.is_open_adsorb());
    work->set_is_triplets(model.is_triplets());
    work->set_is_last_play(model.is_last_play());
    work->set_is_loop(model.is_loop());
    work->set_later_fields(LaterFields(model));
    ReadSongLists(model, work.get());

    // One instance for the whole project, declared outside the loop so that it is not reset
    // between tracks.
    LoadLimits limits;
    for (const google::protobuf::Any& packed : model.track_list()) {
        // Declared inside the loop so that one track's unpacked messages are freed before the next
        // track is unpacked. The track may outlive it because the readers convert strings to
        // QString and copy curve values out.
        google::protobuf::Arena messages;
        std::shared_ptr<Track> track;
        if (packed.Is<proto::SingingTrack>()) {
            track = ReadSingingTrack(Unpack<proto::SingingTrack>(packed, &messages), work.get(), &limits);
        } else if (packed.Is<proto::AudioTrack>()) {
            track = ReadAudioTrack(Unpack<proto::AudioTrack>(packed, &messages), opened_from);
            // An audio track that reports itself empty is left out of the work, whereas a singing
            // track is added even without patterns.
            if (std::static_pointer_cast<AudioTrack>(track)->IsEmpty()) {
                continue;
            }
        } else {
            // A packed message of any other type is passed over and the load goes on with the next
            // track.
            continue;
        }
        work->AddTrack(track);
    }
    // Comes last so that the upgrade sees the work with all its tracks.
    ProjectFileManager::HandleVersionDiff(work);
    return work;
}

// Everything of the root message but the track list.
void FillSongFields(const Work& work, const std::string& path, proto::AppModel* model) {
    // Writes the program's own version, not work.version(), so a saved older project is marked as
    // being in the current format.
    model->set_version(project_version.toString().toStdString());
    model->set_project_file_path(path);
    model->set_duration(work.duration());
    model->mutable_master()->set_volume(work.master().volume());
    model->set_piano_cells(work.piano_cells());
    model->set_loop_start(work.loop_start());
    model->set_loop_end(work.loop_end());
    model->set_is_open_adsorb(work.is_open_adsorb());
    model->set_is_triplets(work.is_triplets());
    model->set_is_loop(work.is_loop());
    model->set_is_last_play(work.is_last_play());
    for (int i = 0; i < work.mark_count(); ++i) {
        proto::SongMark* mark = model->add_mark_list();
        mark->set_pos(work.GetMark(i)->pos());
        mark->set_mark(ToUtf8(work.GetMark(i)->text()));
    }
    for (int i = 0; i < work.tempo_count(); ++i) {
        proto::SongTempo* tempo = model->add_tempo_list();
        tempo->set_pos(work.GetTempo(i)->pos());
        tempo->set_tempo(static_cast<int>(work.GetTempo(i)->bpm() * 100.0f));
    }
    for (int i = 0; i < work.beat_count(); ++i) {
        proto::SongBeat* beat = model->add_beat_list();
        beat->set_pos(work.GetBeat(i)->pos());
        beat->mutable_beat_size()->set_numerator(work.GetBeat(i)->numerator());
        beat->mutable_beat_size()->set_denominator(work.GetBeat(i)->denominator());
    }
    for (int i = 0; i < work.tone_count(); ++i) {
        proto::SongTone* tone = model->add_tone_list();
        tone->set_pos(work.GetTone(i)->pos());
        tone->set_tone(ToUtf8(work.GetTone(i)->text()));
    }
}

// The root message's bytes with the tracks (field 6) streamed in between fields
// 1-5 and 7-18, one track in memory at a time.
bool WriteProject(const Work& work, const std::string& path, QIODevice* out) {
    proto::AppModel head;
    FillSongFields(work, path, &head);
    // Head and tail start as equal copies and are then cleared to complementary halves. A field
    // added to FillSongFields has to be cleared in exactly one of them: if it stays in both, a
    // parser merges the two occurrences and a repeated field comes back with its entries doubled.
    proto::AppModel tail = head;
    tail.clear_project_file_path();
    tail.clear_version();
    tail.clear_duration();
    tail.clear_tempo_list();
    tail.clear_beat_list();
    head.clear_master();
    head.clear_piano_cells();
    head.clear_loop_start();
    head.clear_loop_end();
    head.clear_is_open_adsorb();
    head.clear_is_triplets();
    head.clear_is_loop();
    head.clear_is_last_play();
    head.clear_tone_list();
    head.clear_mark_list();
    // QIODevice::write may return -1 or fewer bytes than asked; both count as failure here.
    auto write = [out](const std::string& bytes) {
        return out->write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    };
    if (!write(head.SerializeAsString())) {
        return false;
    }
    for (int i = 0; i < work.track_count(); ++i) {
        const Track& track = *work.GetTrack(i);
        const std::string url = TrackRecordEncoder::TypeUrl(track);
        // The record is encoded in full before anything of it is written, because the lengths that
        // precede it on the wire must be known first.
        const std::string value = TrackRecordEncoder::Encode(track);
        // google.protobuf.Any: 1 type_url, 2 value.
        const std::string url_field = WireBytes::LengthDelimitedHeader(1, url.size()) + url;
        const std::string value_header = WireBytes::LengthDelimitedHeader(2, value.size());
        // The outer length counts both inner headers. With a 40-byte url and a 300-byte value, the
        // wire format needs 2 + 40 bytes for the first field and 3 + 300 for the second, so the
        // outer header announces 345.
        const size_t any_size = url_field.size() + value_header.size() + value.size();
        if (!write(WireBytes::LengthDelimitedHeader(6, any_size) + url_field + value_header) || !write(value)) {
            return false;
        }
    }
    // The later fields are already serialized with their own tags, so they can be appended as they
    // are; a protobuf parser accepts fields in any order.
    return write(tail.SerializeAsString()) && write(work.later_fields().toStdString());
}

}  // namespace

std::shared_ptr<Work> ProjectFileManager::Load(const QString& path, WorksParseError* error) {
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".json")) || lower.endsWith(QLatin1String(".txt"))) {
        return LoadJsonFile(path, error);
    }
    // A name ending in ".qvp3" does not end in ".qvp", so current projects fall through to
    // LoadProtoFile. This branch does no separate existence check, and a missing file is reported
    // as kFileOpenFailed.
    if (lower.endsWith(QLatin1String(".qvp"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "Failed to load file";
            Report(error, WorksParseError::kFileOpenFailed);
            return nullptr;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        return ImportOldProject(bytes, error);
    }
    return LoadProtoFile(path, error);
}

std::shared_ptr<Work> ProjectFileManager::LoadJsonFile(const QString& path, WorksParseError* error) {
    if (!QFile::exists(path)) {
        Report(error, WorksParseError::kFileNotExist);
        return nullptr;
    }
    QFile file(path);
    // Text mode turns "\r\n" into "\n" on platforms that use it, which suits a score but would
    // damage the binary formats; those are opened without it.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Report(error, WorksParseError::kFileOpenFailed);
        return nullptr;
    }
    return ImportJsonScore(file.readAll(), error);
}

std::shared_ptr<Work> ProjectFileManager::ImportOldProject(const QByteArray& bytes, WorksParseError* error) {
    return OldProjectImporter(LyricReadings::Dictionary()).Import(bytes, error);
}

std::shared_ptr<Work> ProjectFileManager::ImportJsonScore(const QByteArray& bytes, WorksParseError* error) {
    return JsonScoreImporter(LyricReadings::Dictionary()).Import(bytes, error);
}

std::shared_ptr<Work> ProjectFileManager::LoadProtoFile(const QString& path, WorksParseError* error) {
    if (!QFile::exists(path)) {
        Report(error, WorksParseError::kFileNotExist);
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Report(error, WorksParseError::kFileOpenFailed);
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // The dense curve lines are millions of small messages; an arena makes
    // building and freeing them cheap.
    google::protobuf::Arena arena;
    // The arena owns the model, so it is not deleted here. It stays valid through the ModelToWork
    // call below, which reads it by reference and returns a Work of its own.
    auto* model = google::protobuf::Arena::CreateMessage<proto::AppModel>(&arena);
    // ParseFromArray takes an int length, so a larger file is refused before the cast could wrap
    // the size.
    if (bytes.size() > std::numeric_limits<int>::max() ||
        !model->ParseFromArray(bytes.constData(), static_cast<int>(bytes.size()))) {
        Report(error, WorksParseError::kProtoParseFailed);
        return nullptr;
    }
    return ModelToWork(*model, error, path);
}

std::shared_ptr<Work> ProjectFileManager::ModelToWork(const proto::AppModel& model, WorksParseError* error,
                                                      const QString& opened_from) {
    // The record holds kUnknown while the conversion runs and is overwritten on both the success
    // path and the caught failure, so a code left by an earlier load does not linger.
    Report(error, WorksParseError::kUnknown);
    try {
        std::shared_ptr<Work> work = ConvertModel(model, opened_from);
        Report(error, WorksParseError::kNoError);
        return work;
    } catch (const WorksParseError& failure) {
        Report(error, failure.error_code);
        return nullptr;
    }
}

void ProjectFileManager::HandleVersionDiff(const std::shared_ptr<Work>& work) {
    ProjectVersionUpgrade::Apply(work);
}

bool ProjectFileManager::Save(const std::shared_ptr<Work>& work, const QString& path) {
    QSaveFile file(path);
    // The order of the chain matters: the commit is reached only after every write succeeded. If
    // an earlier step fails, the QSaveFile is destroyed uncommitted and discards its temporary
    // file, leaving the existing project as it was.
    const bool written = file.open(QIODevice::WriteOnly) && WriteProject(*work, path.toStdString(), &file) &&
                         FileUtil::CommitWhole(file);
    if (!written) {
        LOG(WARNING) << "Failed to serialize to ostream: " << path.toStdString();
    }
    return written;
}

void ProjectFileManager::WorkToModel(const std::shared_ptr<Work>& work, const std::string& path,
                                     proto::AppModel* model) {
    FillSongFields(*work, path, model);
    for (int i = 0; i < work->track_count(); ++i) {
        const Track& track = *work->GetTrack(i);
        google::protobuf::Any* packed = model->add_track_list();
        // Sets the two fields of Any directly instead of calling PackFrom, since the encoder
        // yields finished bytes. WriteProject uses the same two encoder calls.
        packed->set_type_url(TrackRecordEncoder::TypeUrl(track));
        packed->set_value(TrackRecordEncoder::Encode(track));
    }
}

void ProjectFileManager::SaveCurves(const std::shared_ptr<SingPattern>& pattern, proto::SingingPattern* message) {
    // Passed on because LoadCurve treats node positions as song ticks, not list indexes: in a
    // pattern whose real_pos is 1000, a node at 1005 is read back into index 5.
    const int real_pos = message->real_pos();
    const std::pair<int, LineNodes*> lines[] = {
        {CurveLines::kPitch, message->mutable_edited_pitch_line()},
        {CurveLines::kStrength, message->mutable_edited_energy_value_line()},
        {CurveLines::kVolume, message->mutable_edited_volume_line()},
    };
    for (const auto& entry : lines) {
        LineNodes* line = entry.second;
        CurveLines::ForEachNode(*pattern->GetCurve(entry.first), real_pos, entry.first, [line](int pos, float value) {
            proto::LineParamNode* node = line->Add();
            node->set_pos(pos);
            node->set_value(value);
        });
    }
}

// Walks the curve one tick per list entry and moves through the nodes alongside it. It overwrites
// entries inside the list's existing size and never grows it, so nodes beyond the pattern's end
// have no entry to land in. An empty line or a missing curve changes nothing.
void ProjectFileManager::LoadCurve(const LineNodes& nodes, const std::shared_ptr<SingPattern>& pattern,
                                   int curve_type) {
    const int n = nodes.size();
    QList<float>* curve = pattern->GetCurve(curve_type);
    if (n == 0 || curve == nullptr) {
        return;
    }
    const proto::LineParamNode& first = nodes.Get(0);
    const proto::LineParamNode& last = nodes.Get(n - 1);
    // Held in 64 bits so that adding the index to it cannot overflow an int.
    const qint64 real_pos = pattern->real_pos();
    float* values = curve->data();
    const qsizetype size = curve->size();
    int cursor = 0;
    for (qsizetype k = 0; k < size; ++k) {
        const qint64 tick = real_pos + k;
        // Entries before the first node or after the last keep the value they already had; the
        // line is not extended past its ends.
        if (tick < first.pos() || tick > last.pos()) {
            continue;
        }
        // The end nodes are copied, not interpolated, and only if IsNodeValue accepts the value
        // for this curve type. A line with a single node is handled entirely here.
        if (tick == first.pos() || tick == last.pos()) {
            const proto::LineParamNode& edge = tick == first.pos() ? first : last;
            if (CurveLines::IsNodeValue(curve_type, edge.value())) {
                values[k] = edge.value();
            }
            continue;
        }
        // The cursor is never reset, because ticks only rise and nodes ascend, so the whole line
        // is scanned once instead of once per tick. It stops at the first node at or after the
        // tick.
        while (cursor < n && nodes.Get(cursor).pos() < tick) {
            ++cursor;
        }
        // Both Get(cursor) and Get(cursor - 1) are used below, so the cursor has to lie between 1
        // and n - 1.
        if (cursor == n || cursor == 0) {
            continue;
        }
        const proto::LineParamNode& after = nodes.Get(cursor);
        // A node at the tick itself is that tick's value, also when it opens a run
        // right after a closing node.
        if (after.pos() == tick) {
            if (CurveLines::IsNodeValue(curve_type, after.value())) {
                values[k] = after.value();
            }
            continue;
        }
        const proto::LineParamNode& before = nodes.Get(cursor - 1);
        const qint64 span = static_cast<qint64>(after.pos()) - before.pos();
        // A negative value on either side means there is nothing to interpolate across, so the
        // ticks between keep their previous values and the gap between two runs stays a gap.
        if (before.value() >= 0.0f && after.value() >= 0.0f && span != 0) {
            const float offset = static_cast<float>(tick - before.pos());
            // Linear interpolation: with nodes 100 = 2.0 and 110 = 4.0, tick 105 has offset 5 and
            // span 10, giving 0.5 * 2.0 + 2.0 = 3.0.
            values[k] = offset / static_cast<float>(span) * (after.value() - before.value()) + before.value();
        }
    }
}

}  // namespace quorvel
