#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

class ReplyCache;

// Forgets the whole rendering state so the next request starts from nothing.
// Audio already in the engine, the song model's caches and the flags stay.
class WRReleasePlugin : public WRPluginInterface {
public:
    WRReleasePlugin() : WRPluginInterface("wr_release_plugin") {}

    static void Release(FragmentTable& table, WaitingQueues& waiting, RunningSets& running, ReplyCache& cache);
};

}  // namespace quorvel
