/*
 * Shares the numbered jobs of one Run call between the caller and the helper threads. Run
 * publishes the work through next and generation and then claims indices itself in TakeJobs, while
 * Help wakes for a new generation and does the same. Progress from all threads meets in finished,
 * which Run waits on. These fields describe one call at a time, so calls to Run must not overlap.
 */
#include "audio/export/parallel_jobs.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace audio {

namespace {

// About 50 µs of spinning, a few blocks' worth of the writer's own work.
constexpr int kSpins = 2000;

}  // namespace

ParallelJobs::ParallelJobs(int helpers) {
    for (int i = 0; i < helpers; ++i) {
        threads.emplace_back([this] { Help(); });
    }
}

ParallelJobs::~ParallelJobs() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
        // Ends the spin of helpers that are not asleep, which compare only the generation.
        generation.fetch_add(1);
    }
    wake.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void ParallelJobs::Run(int count, const std::function<void(int)>& work) {
    if (count <= 0) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        job = &work;
        finished.store(0);
        const uint64_t call = generation.load() + 1;
        // Call 3 with 4 jobs stores 3 in the upper half, 4 in the middle bits and index 0. The job
        // pointer and finished must be set before, as a helper still in TakeJobs may claim at
        // once.
        next.store(call << 32 | static_cast<uint64_t>(count) << 16, std::memory_order_release);
        generation.store(call, std::memory_order_release);
        if (sleeping > 0) {
            wake.notify_all();
        }
    }
    TakeJobs();
    // The work is borrowed by pointer, so Run may not return before the last claimed job has
    // ended.
    while (finished.load(std::memory_order_acquire) < count) {
        std::this_thread::yield();
    }
}

void ParallelJobs::TakeJobs() {
    uint64_t value = next.load(std::memory_order_acquire);
    for (;;) {
        const int index = static_cast<int>(value & 0xffff);
        const int count = static_cast<int>(value >> 16 & 0xffff);
        if (index >= count) {
            return;
        }
        if (next.compare_exchange_weak(value, value + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            (*job)(index);
            finished.fetch_add(1, std::memory_order_release);
            value = next.load(std::memory_order_acquire);
        }
    }
}

void ParallelJobs::Help() {
    // As on the device thread, which renders under JUCE's player.
    const juce::ScopedNoDenormals no_denormals;
    uint64_t seen = 0;
    for (;;) {
        for (int spin = 0; spin < kSpins && generation.load(std::memory_order_acquire) == seen; ++spin) {
            std::this_thread::yield();
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++sleeping;
            wake.wait(lock, [&] { return quit || generation.load() != seen; });
            --sleeping;
            if (quit) {
                return;
            }
            seen = generation.load();
        }
        TakeJobs();
    }
}

}  // namespace audio
