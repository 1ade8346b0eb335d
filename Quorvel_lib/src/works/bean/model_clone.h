#pragma once

#include <memory>

namespace quorvel {

class AudioPattern;
class AudioTrack;
class Beat;
class Note;
class Pattern;
class SingPattern;
class SingTrack;
class Tempo;
class Tone;
class Track;
class Work;

// Detached deep copies of model objects for the clipboard, pastes and backups.
// Each copy is a new object with identities of its own; the source is only read,
// so it must not change while a copy is taken. A null source gives a null copy.

// Without the automatic breath, the validation state and the rap reference
// pitch: the next validation of the copy's pattern sets them again.
std::shared_ptr<Note> CloneNote(const std::shared_ptr<Note>& note);
// Without identity, owner, sing method, piano-roll view area and fragment states.
std::shared_ptr<SingPattern> CloneSingPattern(const std::shared_ptr<SingPattern>& pattern);
// Only the first waveform; the copy is not yet loaded into the audio engine.
std::shared_ptr<AudioPattern> CloneAudioPattern(const std::shared_ptr<AudioPattern>& pattern);
// Null for a type other than singing or audio.
std::shared_ptr<Pattern> ClonePattern(const std::shared_ptr<Pattern>& pattern);
// Tracks carry no audio-engine id; they get one when added to the engine.
std::shared_ptr<SingTrack> CloneSingTrack(const std::shared_ptr<SingTrack>& track);
std::shared_ptr<AudioTrack> CloneAudioTrack(const std::shared_ptr<AudioTrack>& track);
std::shared_ptr<Track> CloneTrack(const std::shared_ptr<Track>& track);
std::shared_ptr<Tone> CloneTone(const std::shared_ptr<Tone>& tone);
std::shared_ptr<Beat> CloneBeat(const std::shared_ptr<Beat>& beat);
std::shared_ptr<Tempo> CloneTempo(const std::shared_ptr<Tempo>& tempo);
// Adds copies of the work's tempo, time-signature and key lists to `copy`, which
// then turns ticks into seconds and bars as the work does.
void CopyTimingInto(const Work& work, Work& copy);
// Everything a project file stores, the patterns' sing methods included, so a
// backup written from the copy is the work as the user sees it. Rendering caches
// are left behind.
std::shared_ptr<Work> CloneWork(const std::shared_ptr<Work>& work);

}  // namespace quorvel
