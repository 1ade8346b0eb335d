#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

// A few helper threads that run the jobs of one call side by side with the
// calling thread, which takes jobs too and returns once all are done. Between
// calls the helpers spin briefly, since the next call follows within
// microseconds during an export, and then sleep.
class ParallelJobs {
public:
    explicit ParallelJobs(int helpers);
    ~ParallelJobs();
    ParallelJobs(const ParallelJobs&) = delete;
    ParallelJobs& operator=(const ParallelJobs&) = delete;

    // Runs job(0) … job(count - 1), each once, on any of the threads (count below 65536).
    void Run(int count, const std::function<void(int)>& job);

private:
    void Help();
    void TakeJobs();

    std::mutex mutex;
    std::condition_variable wake;
    int sleeping = 0;
    bool quit = false;
    const std::function<void(int)>* job = nullptr;
    std::atomic<uint64_t> generation{0};
    // The call's jobs: its count in bits 16 to 31, the next index to take in
    // bits 0 to 15, and its generation above. A thread claims an index by
    // swapping in the next value, so one that comes late to a call already
    // done claims nothing of it, and reads job only after a claim.
    std::atomic<uint64_t> next{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
};

}  // namespace audio
