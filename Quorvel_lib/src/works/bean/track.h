#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace quorvel {

// One row of the song: a mixer channel with a name and a colour. Tracks are
// shared, never copied: a copy would carry the same identity.
class Track {
public:
    // Values of type().
    static constexpr int kAudio = 0;
    static constexpr int kSing = 1;

    virtual ~Track() = default;
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    virtual int type() const = 0;
    // A deep copy with new identities for the track and its patterns, not in the
    // audio engine.
    virtual std::shared_ptr<Track> Clone() const = 0;

    // Unique for the life of the process, never reused; the track_id that the
    // track's patterns carry in their PatternID.
    std::int64_t identity() const { return identity_; }

    // Node of the track in the audio engine; negative until the engine has one.
    int audio_track_id() const { return audio_track_id_; }
    void set_audio_track_id(int id) { audio_track_id_ = id; }
    float volume() const { return volume_; }  // dB
    void set_volume(float volume) { volume_ = volume; }
    float pan() const { return pan_; }
    void set_pan(float pan) { pan_ = pan; }
    bool mute() const { return mute_; }
    void set_mute(bool mute) { mute_ = mute; }
    bool solo() const { return solo_; }
    void set_solo(bool solo) { solo_ = solo; }
    QString name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }
    QString color() const { return color_; }  // "#RRGGBB"
    void set_color(const QString& color) { color_ = color; }
    // The kind code the project file stored; the program itself goes by type().
    void set_track_type(int track_type) { track_type_ = track_type; }
    // The wire bytes of fields a later version of the program wrote and this one
    // does not read, written back unchanged on save.
    const QByteArray& later_fields() const { return later_fields_; }
    void set_later_fields(const QByteArray& bytes) { later_fields_ = bytes; }

protected:
    // track_type is the kind code, as for type().
    explicit Track(int track_type);
    // Copies the mixer fields, name, colour and kind code into a clone.
    void CopyTrackFieldsTo(Track& clone) const;

private:
    std::int64_t identity_;
    int audio_track_id_ = -1;
    float volume_ = 0.7f;
    float pan_ = 0.0f;
    bool mute_ = false;
    QString name_;
    bool solo_ = false;
    QString color_;
    QByteArray later_fields_;
    int track_type_;
};

}  // namespace quorvel
