#pragma once

#include <memory>

namespace quorvel {

class Pattern;
class Track;

// A pattern as the track view shows it while it is edited: the geometry in ticks
// as it is shown (the edit copy while one is open) and the edit copy itself,
// which the controller later turns into commands. The clipboard's split writes
// the left part into it.
class PatternEditInterface {
public:
    virtual ~PatternEditInterface() = default;

    virtual std::shared_ptr<Pattern> pattern() const = 0;
    virtual std::shared_ptr<Track> track() const = 0;

    virtual int GetRealPos() const = 0;
    virtual int GetPlayPos() const = 0;
    virtual int GetPlayDur() const = 0;
    int GetPlayStart() const { return GetRealPos() + GetPlayPos(); }
    int GetPlayEnd() const { return GetPlayStart() + GetPlayDur(); }

    // Opens the edit copy from the pattern once per edit; later calls keep it.
    virtual void BeginEdit() = 0;
    virtual void set_edit_play_pos(int play_pos) = 0;
    virtual void set_edit_play_dur(int play_dur) = 0;
};

}  // namespace quorvel
