/*
 * Turns one track into the bytes of its protobuf message. Encode chooses by the track's type: an
 * audio track is built as one generated message, while a singing track is joined from pieces,
 * namely a head message, its patterns, a tail message and the stored later fields. Joining works
 * because a field that is not set is not serialised and a protobuf parser merges concatenated
 * pieces of the same message. The order of the pieces fixes the order of the fields in the output.
 */
#include "works/project/track_record_encoder.h"

#include "quorvel_model.pb.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/project/curve_lines.h"
#include "works/project/wire_bytes.h"

#include <google/protobuf/unknown_field_set.h>

namespace quorvel {

namespace {

// These field numbers are written by hand, so they must agree with the message definitions; the
// compiler cannot notice a mismatch.
constexpr int kSingingTrackPatterns = 8;
constexpr int kPitchLine = 9;
constexpr int kVolumeLine = 10;
constexpr int kEnergyLine = 16;

std::string ToUtf8(const QString& text) { return text.toStdString(); }

// Fields a later version stored go back after this version's own; a reader
// takes the fields of a message in any order.
void AppendLaterFields(const QByteArray& later, std::string* bytes) { bytes->append(later.constData(), later.size()); }

// For messages that are serialised by protobuf itself: the stored bytes become unknown fields,
// which are written out with the message. Parsing replaces any unknown fields already there, so
// this is meant for a freshly filled message.
void KeepLaterFields(const QByteArray& later, google::protobuf::Message* message) {
    if (!later.isEmpty()) {
        message->GetReflection()->MutableUnknownFields(message)->ParseFromArray(later.constData(),
                                                                                static_cast<int>(later.size()));
    }
}

// A template because the two generated track messages share these setters by name but have no
// common base that declares them. The caller sets the type field itself.
template <typename Message>
void WriteTrackHead(const Track& track, Message* message) {
    message->set_volume(track.volume());
    message->set_pan(track.pan());
    message->set_mute(track.mute());
    message->set_name(ToUtf8(track.name()));
    message->set_solo(track.solo());
    message->set_color(ToUtf8(track.color()));
}

template <typename Message>
void WritePatternPositions(const Pattern& pattern, Message* message) {
    message->set_name(ToUtf8(pattern.name()));
    message->set_real_pos(pattern.real_pos());
    message->set_real_dur(pattern.real_dur());
    message->set_play_pos(pattern.play_pos());
    message->set_play_dur(pattern.play_dur());
    message->set_is_mute(pattern.is_mute());
}

// Fields in ascending number: 1-8 from a message, the three lines by hand, then
// 18 and 19 from a second message.
std::string EncodeSingingPattern(const SingPattern& pattern) {
    proto::SingingPattern head;
    WritePatternPositions(pattern, &head);
    head.set_type(proto::Singing_Pattern);
    // Notes go through generated messages, and each carries its own later fields, separate from
    // those of the pattern.
    for (const std::shared_ptr<Note>& stored : pattern.notes()) {
        const Note& note = *stored;
        proto::Note* out = head.add_note_list();
        out->set_start_pos(note.start());
        out->set_width_pos(note.width());
        out->set_key_index(note.key_index());
        out->set_lyric(ToUtf8(note.GetLyric()));
        out->set_pronouncing(ToUtf8(note.pronouncing()));
        out->set_user_consonant_len(note.user_consonant_len());
        out->set_user_sp_len(note.user_sp_len());
        out->set_tone(note.tone());
        out->set_left_pitch(note.left_pitch);
        out->set_right_pitch(note.right_pitch);
        KeepLaterFields(note.later_fields(), out);
    }
    // The rap type and singing method are not set on head, so they are missing from these bytes
    // and come only from tail, after the lines.
    std::string bytes = head.SerializeAsString();
    const int real_pos = pattern.real_pos();
    CurveLines::AppendLine(*pattern.GetCurve(CurveLines::kPitch), real_pos, CurveLines::kPitch, kPitchLine, &bytes);
    CurveLines::AppendLine(*pattern.GetCurve(CurveLines::kVolume), real_pos, CurveLines::kVolume, kVolumeLine,
                           &bytes);
    // The strength curve goes into the field that the energy constant names.
    CurveLines::AppendLine(*pattern.GetCurve(CurveLines::kStrength), real_pos, CurveLines::kStrength, kEnergyLine,
                           &bytes);
    proto::SingingPattern tail;
    tail.set_rap_type(pattern.rap_type());
    tail.set_sing_method_id(ToUtf8(pattern.sing_method_id()));
    bytes += tail.SerializeAsString();
    // The pattern was joined by hand, so its later fields are appended as raw bytes instead of
    // being attached to a message.
    AppendLaterFields(pattern.later_fields(), &bytes);
    return bytes;
}

std::string EncodeSingingTrack(const SingTrack& track) {
    proto::SingingTrack head;
    WriteTrackHead(track, &head);
    head.set_type(proto::Singing_Track);
    std::string bytes = head.SerializeAsString();
    for (int i = 0; i < track.pattern_count(); ++i) {
        // Each pattern is encoded in full first, because its length must stand before its bytes. A
        // pattern of 300 bytes takes 303: one for the tag 0x42, which is field 8 with wire type 2,
        // two for the length (0xAC 0x02), and the pattern itself. The cast is unchecked, so a
        // singing track must hold only SingPattern objects.
        const std::string pattern = EncodeSingingPattern(static_cast<const SingPattern&>(*track.GetPattern(i)));
        WireBytes::AppendLengthDelimited(kSingingTrackPatterns, pattern.data(), pattern.size(), &bytes);
    }
    // A second message of the same type, so that these settings follow the patterns in the output.
    proto::SingingTrack tail;
    tail.set_ai_singer_id(ToUtf8(track.ai_singer_id()));
    tail.set_is_reverb_open(track.is_reverb_open());
    tail.set_reverb_type(track.reverb_type());
    tail.set_reverb_db(track.reverb_db());
    tail.set_is_rap_track(track.is_rap_track());
    bytes += tail.SerializeAsString();
    AppendLaterFields(track.later_fields(), &bytes);
    return bytes;
}

std::string EncodeAudioTrack(const AudioTrack& track) {
    proto::AudioTrack message;
    WriteTrackHead(track, &message);
    message.set_type(proto::Audio_Track);
    for (int i = 0; i < track.pattern_count(); ++i) {
        const auto& pattern = static_cast<const AudioPattern&>(*track.GetPattern(i));
        proto::AudioPattern* stored = message.add_pattern_list();
        WritePatternPositions(pattern, stored);
        stored->set_type(proto::Audio_Pattern);
        stored->set_rising_falling_tone(pattern.rising_falling_tone());
        stored->set_audio_file_path(ToUtf8(pattern.audio_file_path()));
        KeepLaterFields(pattern.later_fields(), stored);
    }
    // Here the whole track is one message, so its later fields are attached before the single
    // serialisation.
    KeepLaterFields(track.later_fields(), &message);
    return message.SerializeAsString();
}

}  // namespace

// This makes the same type test as Encode, and the two must stay in step, or a record would be
// labelled as the wrong message.
std::string TrackRecordEncoder::TypeUrl(const Track& track) {
    const std::string& name = track.type() == 1 ? proto::SingingTrack::descriptor()->full_name()
                                                : proto::AudioTrack::descriptor()->full_name();
    return "type.googleapis.com/" + name;
}

std::string TrackRecordEncoder::Encode(const Track& track) {
    // Type 1 means singing, and any other value is treated as audio. Both casts are unchecked, so
    // type() must agree with the object's real class.
    return track.type() == 1 ? EncodeSingingTrack(static_cast<const SingTrack&>(track))
                             : EncodeAudioTrack(static_cast<const AudioTrack&>(track));
}

}  // namespace quorvel
