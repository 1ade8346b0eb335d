#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "works/bean/vibrato.h"

namespace quorvel {

// One sung syllable of a singing pattern. start is relative to the pattern's
// real_pos; keys and rap pitches are MIDI key numbers.
//
// Notes are shared, never copied implicitly: a copy would carry the same identity,
// which the rendered-curve caches key by. Clone() makes an explicit deep copy.
class Note {
public:
    // Values of validate_state, set by Work::ValidateNotes.
    enum ValidateState {
        kBadLength = 0,
        kOutsidePattern = 1,
        kOverlap = 2,
        kKeyOutOfRange = 3,
        kNotValidated = 4,
        kValid = 5,
    };

    Note(int start, int width, int key);
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;

    // A new note (new identity, own Vibrato) with every field of this one.
    std::shared_ptr<Note> Clone() const;
    // A copy that keeps this note's identity, for a read-only snapshot handed to
    // another thread: what is computed from it is keyed like the note itself.
    std::shared_ptr<Note> SnapshotCopy() const;

    // Unique for the life of the process, never reused.
    std::int64_t identity() const { return identity_; }

    int start() const { return start_; }
    void set_start(int start) { start_ = start; }
    int width() const { return width_; }
    void set_width(int width) { width_ = width; }
    int key_index() const { return key_index_; }
    void set_key_index(int key_index) { key_index_ = key_index; }
    const QString& GetLyric() const { return lyric_; }
    void set_lyric(const QString& lyric) { lyric_ = lyric; }
    const QString& pronouncing() const { return pronouncing_; }
    void set_pronouncing(const QString& pronouncing) { pronouncing_ = pronouncing; }

    int user_consonant_len() const { return user_consonant_len_; }
    // A new user consonant invalidates what the service predicted for the rap pitches.
    void SetUserConsonantLen(int len);
    int consonant_len() const { return consonant_len_; }
    void set_consonant_len(int len) { consonant_len_ = len; }
    int user_sp_len() const { return user_sp_len_; }
    void set_user_sp_len(int len) { user_sp_len_ = len; }
    void set_sp_len(int len) { sp_len_ = len; }

    // The user's consonant when it is positive, else the automatic one.
    int ConsonantLen() const { return user_consonant_len_ > 0 ? user_consonant_len_ : consonant_len_; }
    // The user's breath whenever it is not 0 (negative means no breath), else the
    // automatic one.
    int SpLen() const { return user_sp_len_ != 0 ? user_sp_len_ : sp_len_; }

    const std::shared_ptr<Vibrato>& vibrato() const { return vibrato_; }
    bool HasVibrato() const;
    // Copies the other's vibrato values; the two notes keep their own objects.
    void CopyVibratoFrom(const std::shared_ptr<Note>& other);

    bool flag() const { return flag_; }
    void set_flag(bool flag) { flag_ = flag; }
    int validate_state() const { return validate_state_; }
    void set_validate_state(int state) {
        if (state != validate_state_) {
            validate_state_ = state;
            validity_changes_.fetch_add(1, std::memory_order_release);
        }
    }
    bool IsValid() const { return validate_state_ == kValid; }
    // Grows whenever a note's validity changes, so what is drawn from the
    // validities of thousands of notes reads them again only then.
    static std::uint64_t validity_changes() { return validity_changes_.load(std::memory_order_acquire); }
    int tone() const { return tone_; }
    void set_tone(int tone) { tone_ = tone; }
    // The wire bytes of fields a later version of the program wrote and this one
    // does not read, written back unchanged on save.
    const QByteArray& later_fields() const { return later_fields_; }
    void set_later_fields(const QByteArray& bytes) { later_fields_ = bytes; }
    int rap_base_pitch() const { return rap_base_pitch_; }
    void set_rap_base_pitch(int pitch) { rap_base_pitch_ = pitch; }

    int NoteEndTick() const { return start_ + width_; }
    bool IsSlur() const;
    bool IsTextEmpty() const { return lyric_.isEmpty() && pronouncing_.isEmpty(); }
    void Print() const;

    // Rap pitches set by the user, and those the synthesis service predicted; -1 unset.
    float left_pitch = -1.0f;
    float right_pitch = -1.0f;
    float predicted_left_pitch = -1.0f;
    float predicted_right_pitch = -1.0f;

private:
    std::int64_t identity_;
    int start_;
    int width_;
    int key_index_;
    QString lyric_;
    QString pronouncing_;
    QByteArray later_fields_;
    int user_consonant_len_ = 0;
    int consonant_len_ = 0;
    int user_sp_len_ = 0;
    int sp_len_ = 0;
    std::shared_ptr<Vibrato> vibrato_;
    bool flag_ = false;  // mirrors the note's selection in the piano roll
    int validate_state_ = kNotValidated;
    static inline std::atomic<std::uint64_t> validity_changes_{0};
    int tone_ = 1;
    int rap_base_pitch_ = -1;
};

}  // namespace quorvel
