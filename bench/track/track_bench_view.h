#pragma once

#include <memory>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/work.h"

namespace quorvel::bench {

// An empty 4/4 work at 120 bpm, made current under an id of its own.
inline std::shared_ptr<Work> NewCurrentWork() {
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    static int next_id = 9000;
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
    return work;
}

// The track view's controller and widget at full-HD size.
struct TrackView {
    TrackView() : widget(&state) { widget.resize(1920, 1080); }
    TrackState state;
    TrackWidget widget;
};

}  // namespace quorvel::bench
