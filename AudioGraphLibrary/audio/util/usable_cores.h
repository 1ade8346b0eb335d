#pragma once

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace audio {

// The processors this process may run on (its affinity, where the system
// tells), for sizing the engine's thread pools.
inline int UsableCores() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        cores = CPU_COUNT(&allowed);
    }
#endif
    return cores;
}

}  // namespace audio
