/*
 * Builds detached copies by constructing a fresh object from the source's position values and then
 * carrying the remaining fields over through its setters. A work is copied from the top down:
 * tracks, then their patterns, then the notes of singing patterns. The helpers in the unnamed
 * namespace pass keep_sing_method along that path. The public pattern and track functions call
 * them with false, while CloneWork passes true. Null sources come back as null, and the loops that
 * fill tracks and works leave such results out.
 */
#include "works/bean/model_clone.h"

#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/beat.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/tempo.h"
#include "works/bean/tone.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Works on the Track base, so singing and audio tracks share it. Colour, reverb, singer and the
// rap flag belong to the kinds of track and are set by the callers.
void CopyMixerSettings(const Track& source, Track& copy) {
    copy.set_solo(source.solo());
    copy.set_mute(source.mute());
    copy.set_pan(source.pan());
    copy.set_volume(source.volume());
    copy.set_name(source.name());
    copy.set_later_fields(source.later_fields());
}

// The clipboard leaves the sing method behind; a whole-work copy keeps it.
std::shared_ptr<Pattern> ClonePatternOf(const std::shared_ptr<Pattern>& pattern, bool keep_sing_method) {
    if (pattern == nullptr) {
        return nullptr;
    }
    // type() decides the cast: static_pointer_cast checks nothing at run time, so a new kind of
    // pattern needs a branch of its own here.
    if (pattern->type() == Pattern::kSing) {
        const auto source = std::static_pointer_cast<SingPattern>(pattern);
        std::shared_ptr<SingPattern> copy = CloneSingPattern(source);
        // CloneSingPattern leaves the sing method out, so it has to be added afterwards.
        if (keep_sing_method) {
            copy->set_sing_method_id(source->sing_method_id());
        }
        return copy;
    }
    if (pattern->type() == Pattern::kAudio) {
        return CloneAudioPattern(std::static_pointer_cast<AudioPattern>(pattern));
    }
    // Any other type yields null, which ClonePatternsInto then skips instead of adding.
    return nullptr;
}

// Keeps the order of the source, but entries without a clone leave no gap. If the second of three
// patterns cannot be cloned, the third one ends up at index 1 of the copy, so indices need not
// match between the two tracks.
void ClonePatternsInto(const PatternTrack& source, PatternTrack& copy, bool keep_sing_method) {
    for (const std::shared_ptr<Pattern>& pattern : source.patterns()) {
        if (std::shared_ptr<Pattern> cloned = ClonePatternOf(pattern, keep_sing_method)) {
            copy.AddPattern(cloned);
        }
    }
}

std::shared_ptr<SingTrack> CloneSingTrackOf(const std::shared_ptr<SingTrack>& track, bool keep_sing_method) {
    if (track == nullptr) {
        return nullptr;
    }
    auto copy = std::make_shared<SingTrack>(track->color(), track->ai_singer_id());
    copy->set_reverb_db(track->reverb_db());
    copy->set_reverb_type(track->reverb_type());
    copy->set_is_reverb_open(track->is_reverb_open());
    CopyMixerSettings(*track, *copy);
    copy->set_is_rap_track(track->is_rap_track());
    // Patterns go in after the track's own fields are set, because AddPattern stamps the copy's
    // identity on them and runs the track's AdoptPattern hook, which may read those fields.
    ClonePatternsInto(*track, *copy, keep_sing_method);
    return copy;
}

std::shared_ptr<AudioTrack> CloneAudioTrackOf(const std::shared_ptr<AudioTrack>& track, bool keep_sing_method) {
    if (track == nullptr) {
        return nullptr;
    }
    auto copy = std::make_shared<AudioTrack>();
    copy->set_color(track->color());
    CopyMixerSettings(*track, *copy);
    // The flag matters for singing patterns alone; audio patterns are cloned the same way for
    // either value.
    ClonePatternsInto(*track, *copy, keep_sing_method);
    return copy;
}

std::shared_ptr<Track> CloneTrackOf(const std::shared_ptr<Track>& track, bool keep_sing_method) {
    if (track == nullptr) {
        return nullptr;
    }
    // Dispatches on type() so that the copy has the same concrete class as the source. A track of
    // another type gives null, and CloneWork leaves it out.
    if (track->type() == Track::kSing) {
        return CloneSingTrackOf(std::static_pointer_cast<SingTrack>(track), keep_sing_method);
    }
    if (track->type() == Track::kAudio) {
        return CloneAudioTrackOf(std::static_pointer_cast<AudioTrack>(track), keep_sing_method);
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<Note> CloneNote(const std::shared_ptr<Note>& note) {
    if (note == nullptr) {
        return nullptr;
    }
    // The constructor draws a new identity and fills in a default lyric and pronunciation, so both
    // texts are overwritten below even when the source's are empty.
    auto copy = std::make_shared<Note>(note->start(), note->width(), note->key_index());
    copy->set_lyric(note->GetLyric());
    copy->set_pronouncing(note->pronouncing());
    // This setter also resets the predicted rap pitches to -1. They are not copied here, so the
    // copy starts without a prediction, whereas the user's own left_pitch and right_pitch are
    // carried over below.
    copy->SetUserConsonantLen(note->user_consonant_len());
    copy->set_consonant_len(note->consonant_len());
    // Copies values into the Vibrato the new note already owns; sharing the pointer would make an
    // edit of one note show up in the other.
    copy->CopyVibratoFrom(note);
    copy->set_user_sp_len(note->user_sp_len());
    copy->left_pitch = note->left_pitch;
    copy->right_pitch = note->right_pitch;
    copy->set_tone(note->tone());
    copy->set_later_fields(note->later_fields());
    return copy;
}

std::shared_ptr<SingPattern> CloneSingPattern(const std::shared_ptr<SingPattern>& pattern) {
    if (pattern == nullptr) {
        return nullptr;
    }
    // name() never hands out the empty name of an unnamed pattern but its fallback text, so the
    // copy stores that text as a name of its own.
    auto copy = std::make_shared<SingPattern>(pattern->name(), pattern->real_pos(), pattern->real_dur(),
                                              pattern->play_pos(), pattern->play_dur());
    copy->set_singer_id(pattern->singer_id());
    copy->set_is_mute(pattern->is_mute());
    copy->CopyCurvesFrom(pattern);
    copy->set_rap_type(pattern->rap_type());
    copy->set_later_fields(pattern->later_fields());
    // Notes are cloned one by one rather than shared, so edits to the copy's notes leave the
    // source alone. Since their identities are new, values cached under the source notes'
    // identities are not found for them.
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        copy->AddNote(CloneNote(note));
    }
    return copy;
}

std::shared_ptr<AudioPattern> CloneAudioPattern(const std::shared_ptr<AudioPattern>& pattern) {
    if (pattern == nullptr) {
        return nullptr;
    }
    auto copy = std::make_shared<AudioPattern>(pattern->audio_file_path(), pattern->name(), pattern->real_pos(),
                                               pattern->real_dur(), pattern->play_pos(), pattern->play_dur());
    copy->set_waveform_ready(pattern->waveform_ready());
    copy->set_real_start_time(pattern->real_start_time());
    copy->set_real_duration_time(pattern->real_duration_time());
    copy->set_play_offset_time(pattern->play_offset_time());
    copy->set_play_duration_time(pattern->play_duration_time());
    // Every channel: a split or a pasted stereo clip draws both, as the clip does.
    copy->SetWaveform(pattern->waveform());
    copy->set_rising_falling_tone(pattern->rising_falling_tone());
    copy->set_is_mute(pattern->is_mute());
    copy->set_later_fields(pattern->later_fields());
    // A new pattern starts out dirty, so the source's state is carried over explicitly; without
    // this the copy would be dirty whatever the source was.
    copy->is_dirty = pattern->is_dirty.load();
    copy->set_waveform_sample_rate(pattern->waveform_sample_rate());
    return copy;
}

std::shared_ptr<Pattern> ClonePattern(const std::shared_ptr<Pattern>& pattern) {
    return ClonePatternOf(pattern, false);
}

std::shared_ptr<SingTrack> CloneSingTrack(const std::shared_ptr<SingTrack>& track) {
    return CloneSingTrackOf(track, false);
}

std::shared_ptr<AudioTrack> CloneAudioTrack(const std::shared_ptr<AudioTrack>& track) {
    return CloneAudioTrackOf(track, false);
}

std::shared_ptr<Track> CloneTrack(const std::shared_ptr<Track>& track) {
    return CloneTrackOf(track, false);
}

std::shared_ptr<Tone> CloneTone(const std::shared_ptr<Tone>& tone) {
    return tone == nullptr ? nullptr : std::make_shared<Tone>(tone->pos(), tone->text());
}

std::shared_ptr<Beat> CloneBeat(const std::shared_ptr<Beat>& beat) {
    return beat == nullptr ? nullptr : std::make_shared<Beat>(beat->pos(), beat->numerator(), beat->denominator());
}

std::shared_ptr<Tempo> CloneTempo(const std::shared_ptr<Tempo>& tempo) {
    if (tempo == nullptr) {
        return nullptr;
    }
    auto copy = std::make_shared<Tempo>(tempo->pos(), tempo->bpm());
    // The constructor takes just the position and the bpm, so the start time is handed over
    // separately.
    copy->set_start_time(tempo->start_time());
    return copy;
}

// Appends to whatever the copy already lists and clears nothing, so calling it twice adds the
// entries twice. Tempos are rebuilt from position and bpm through AddTempo, without passing on
// their start_time, unlike in CloneTempo.
void CopyTimingInto(const Work& work, Work& copy) {
    for (int i = 0; i < work.tempo_count(); ++i) {
        copy.AddTempo(work.GetTempo(i)->pos(), work.GetTempo(i)->bpm());
    }
    for (int i = 0; i < work.beat_count(); ++i) {
        copy.AddBeat(CloneBeat(work.GetBeat(i)));
    }
    for (int i = 0; i < work.tone_count(); ++i) {
        copy.AddTone(CloneTone(work.GetTone(i)));
    }
}

std::shared_ptr<Work> CloneWork(const std::shared_ptr<Work>& work) {
    if (work == nullptr) {
        return nullptr;
    }
    auto copy = std::make_shared<Work>();
    copy->set_piano_cells(work->piano_cells());
    copy->set_is_triplets(work->is_triplets());
    copy->set_is_open_adsorb(work->is_open_adsorb());
    copy->set_duration(work->duration());
    copy->set_is_loop(work->is_loop());
    copy->set_loop_start(work->loop_start());
    copy->set_loop_end(work->loop_end());
    copy->set_is_last_play(work->is_last_play());
    copy->master().set_volume(work->master().volume());
    copy->set_project_file_path(work->project_file_path());
    copy->set_version(work->version());
    copy->set_later_fields(work->later_fields());
    // The work id is carried over, so the copy names the same work, while its tracks, patterns and
    // notes are new objects.
    copy->set_work_id(work->work_id());
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        // Passing true keeps the sing methods, which the public CloneTrack would drop.
        if (std::shared_ptr<Track> cloned = CloneTrackOf(track, true)) {
            copy->AddTrack(cloned);
        }
    }
    CopyTimingInto(*work, *copy);
    for (int i = 0; i < work->mark_count(); ++i) {
        copy->AddMark(work->GetMark(i)->pos(), work->GetMark(i)->text());
    }
    return copy;
}

}  // namespace quorvel
