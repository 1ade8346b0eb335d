#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "works/bean/dirty_flag.h"
#include "works/bean/pattern_id.h"

namespace quorvel {

// One clip on a track: content from tick real_pos for real_dur ticks, of which the
// window play_pos (relative to real_pos) .. + play_dur is audible.
//
// Patterns are shared, never copied: a copy would carry the same identity.
class Pattern {
public:
    // Values of type().
    static constexpr int kAudio = 0;
    static constexpr int kSing = 1;

    Pattern(QString name, int real_pos, int real_dur, int play_pos, int play_dur);
    virtual ~Pattern() = default;
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    virtual int type() const = 0;
    // A deep copy with a new identity, on no track and not in the audio engine
    // (PatternID as for a new pattern), marked for rendering.
    virtual std::shared_ptr<Pattern> Clone() const = 0;

    // Unique for the life of the process, never reused; what id.pattern_id holds
    // once the pattern is on a track.
    std::int64_t identity() const { return identity_; }

    // Never empty: an unnamed pattern reads as "未命名".
    const QString& name() const;
    void set_name(const QString& name) { name_ = name; }
    bool is_mute() const { return is_mute_; }
    void set_is_mute(bool is_mute) { is_mute_ = is_mute; }
    // The wire bytes of fields a later version of the program wrote and this one
    // does not read, written back unchanged on save.
    const QByteArray& later_fields() const { return later_fields_; }
    void set_later_fields(const QByteArray& bytes) { later_fields_ = bytes; }

    int real_pos() const { return real_pos_; }
    void set_real_pos(int real_pos);
    int real_dur() const { return real_dur_; }
    virtual void set_real_dur(int real_dur);
    int play_pos() const { return play_pos_; }
    void set_play_pos(int play_pos);
    int play_dur() const { return play_dur_; }
    void set_play_dur(int play_dur);
    int PlayStartTick() const { return real_pos_ + play_pos_; }
    int PlayEndTick() const { return real_pos_ + play_pos_ + play_dur_; }

    int track_index() const { return track_index_; }
    void set_track_index(int track_index) { track_index_ = track_index; }

    // Set whenever real_pos or real_dur changes; the rendered-curve caches clear it
    // once they are fitted to the new extent.
    bool geometry_changed() const { return geometry_changed_.load(); }
    bool ExchangeGeometryChanged(bool value) { return geometry_changed_.exchange(value); }

    // The rendering pipeline must split the pattern again. Written by the editors
    // and by the pipeline's threads, hence atomic; its version counts the edits.
    DirtyFlag is_dirty{true};
    PatternID id;

protected:
    // Copies what every kind of pattern shares into a clone.
    void CopyPatternFieldsTo(Pattern& clone) const;

private:
    std::int64_t identity_;
    int real_pos_;
    int real_dur_;
    int play_pos_;
    int play_dur_;
    std::atomic<bool> geometry_changed_{true};
    QString name_;
    bool is_mute_ = false;
    QByteArray later_fields_;
    int track_index_ = 0;  // source track of a copied pattern, used while pasting
};

}  // namespace quorvel
