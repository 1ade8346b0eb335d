#include "audio/live/ahead_renderer.h"

#include "audio/live/ahead_chain.h"
#include "audio/util/usable_cores.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#endif

namespace audio {

namespace {

// Two workers: the chains' whole work is a fraction of one core, and the
// second goes on with the other chains while the first lost its core.
constexpr int kDefaultWorkers = 2;
constexpr int kMaxWorkers = 8;

// The floating-point control word: rounding, flush-to-zero, denormals-are-zero.
intptr_t FpModes() {
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<intptr_t>(_mm_getcsr());
#elif defined(__aarch64__)
    intptr_t modes = 0;
    asm volatile("mrs %0, fpcr" : "=r"(modes));
    return modes;
#else
    return 0;
#endif
}

void SetFpModes(intptr_t modes) {
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(static_cast<unsigned>(modes));
#elif defined(__aarch64__)
    asm volatile("msr fpcr, %0" : : "r"(modes));
#else
    (void)modes;
#endif
}

}  // namespace

int AheadRenderer::DefaultWorkerCount() { return std::clamp(UsableCores() - 1, 0, kDefaultWorkers); }

AheadRenderer::AheadRenderer(int workers, int ahead_blocks)
    : aheadBlocks(std::max(ahead_blocks, 1)), parkedOn(static_cast<size_t>(std::clamp(workers, 0, kMaxWorkers))) {
    for (std::atomic<int64_t>& parked : parkedOn) {
        parked.store(kAwake, std::memory_order_relaxed);
    }
    for (size_t i = 0; i < parkedOn.size(); ++i) {
        threads.emplace_back([this, i] { Work(i); });
#if defined(__unix__)
        clockid_t clock{};
        if (pthread_getcpuclockid(threads.back().native_handle(), &clock) == 0) {
            workerClocks.push_back(clock);
        }
#endif
    }
}

AheadRenderer::~AheadRenderer() {
    quit.store(true, std::memory_order_seq_cst);
    bell.Advance();
    bell.WakeAll();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void AheadRenderer::Add(std::shared_ptr<AheadChain> chain) {
    chain->Hold();
    if (holdDepth == 0) {
        chain->Resume(enabled && !threads.empty());
    }
    chains.push_back(std::move(chain));
    Publish();
    NoteModes();
    bell.Advance();
    bell.WakeAll();
}

void AheadRenderer::Remove(const std::shared_ptr<AheadChain>& chain) {
    const auto found = std::find(chains.begin(), chains.end(), chain);
    if (found == chains.end()) {
        return;
    }
    if (holdDepth > 0) {
        chain->Resume(false);
    }
    chain->Retire();
    chains.erase(found);
    Publish();
    NoteModes();
}

void AheadRenderer::SetEnabled(bool on) {
    Hold hold(this);
    enabled = on;
}

void AheadRenderer::Publish() {
    std::atomic_store(&published, std::shared_ptr<const ChainList>(std::make_shared<const ChainList>(chains)));
}

AheadRenderer::Hold::Hold(AheadRenderer* owner, bool prime) : renderer(owner) {
    if (renderer != nullptr) {
        renderer->HoldAll(prime);
    }
}

AheadRenderer::Hold::~Hold() {
    if (renderer != nullptr) {
        renderer->ResumeAll();
    }
}

void AheadRenderer::HoldAll(bool prime) {
    priming = priming || prime;
    if (holdDepth++ > 0) {
        return;
    }
    for (const std::shared_ptr<AheadChain>& chain : chains) {
        // A song about to start is silent until it starts, all tracks at once.
        chain->Hold(!prime);
    }
    for (const std::shared_ptr<AheadChain>& chain : chains) {
        chain->RewindToPlayed();
    }
}

void AheadRenderer::ResumeAll() {
    if (--holdDepth > 0) {
        return;
    }
    for (const std::shared_ptr<AheadChain>& chain : chains) {
        chain->Resume(enabled && !threads.empty(), priming);
    }
    priming = false;
    NoteModes();
    // The rings start filling now, not at the device's next block.
    bell.Advance();
    bell.WakeAll();
}

void AheadRenderer::NoteModes() {
    const bool any = std::any_of(chains.begin(), chains.end(),
                                 [](const std::shared_ptr<AheadChain>& chain) { return chain->rendersAhead(); });
    anyAhead.store(any, std::memory_order_relaxed);
}

void AheadRenderer::OpenWhenPrimed() {
    // Time for the workers to fill every ring many times over; a machine
    // too busy for it gets the song on time and the device's help instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    const int wanted = aheadFrames();
    for (const std::shared_ptr<AheadChain>& chain : chains) {
        while (chain->rendersAhead() && chain->framesAhead() < wanted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    for (const std::shared_ptr<AheadChain>& chain : chains) {
        chain->Open();
    }
}

int AheadRenderer::aheadFrames() const {
    const int block = blockFrames.load(std::memory_order_relaxed);
    return std::clamp(aheadBlocks.load(std::memory_order_relaxed) * block, block,
                      AheadChain::kCapacity - 2 * AheadChain::kMaxChunk);
}

int64_t AheadRenderer::Sum(int64_t (AheadChain::*count)() const) const {
    int64_t sum = 0;
    for (const std::shared_ptr<AheadChain>& chain : chains) {
        sum += ((*chain).*count)();
    }
    return sum;
}

int64_t AheadRenderer::deviceRenderedBlocks() const { return Sum(&AheadChain::deviceRenderedBlocks); }

int64_t AheadRenderer::silentBlocks() const { return Sum(&AheadChain::silentBlocks); }

int64_t AheadRenderer::waitedBlocks() const { return Sum(&AheadChain::waitedBlocks); }

bool AheadRenderer::workersAsleep() const {
    const int64_t now = bell.Value();
    return std::all_of(parkedOn.begin(), parkedOn.end(), [now](const std::atomic<int64_t>& parked) {
        return parked.load(std::memory_order_seq_cst) == now;
    });
}

double AheadRenderer::workerCpuSeconds() const {
    double sum = 0.0;
#if defined(__unix__)
    for (const clockid_t clock : workerClocks) {
        timespec used{};
        if (clock_gettime(clock, &used) == 0) {
            sum += static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
        }
    }
#endif
    return sum;
}

void AheadRenderer::BeginBlock(int frames) {
    if (frames > 0) {
        blockFrames.store(std::min(frames, AheadChain::kMaxChunk), std::memory_order_relaxed);
    }
    fpModes.store(FpModes(), std::memory_order_relaxed);
    fpKnown.store(true, std::memory_order_release);
    if (std::this_thread::get_id() != deviceThread) {
        // A new device thread, maybe at another priority.
        deviceThread = std::this_thread::get_id();
#if defined(__unix__) || defined(__APPLE__)
        int policy = 0;
        sched_param param{};
        if (pthread_getschedparam(pthread_self(), &policy, &param) == 0) {
            devicePriority.store(policy << 8 | (param.sched_priority & 0xff), std::memory_order_relaxed);
        }
#endif
    }
}

void AheadRenderer::EndBlock() {
    if (!anyAhead.load(std::memory_order_relaxed)) {
        return;
    }
    // Seen by a worker before it sleeps, or the worker is seen sleeping.
    bell.Advance();
    const bool any_parked = std::any_of(parkedOn.begin(), parkedOn.end(), [](const std::atomic<int64_t>& parked) {
        return parked.load(std::memory_order_seq_cst) != kAwake;
    });
    if (any_parked) {
        bell.WakeAll();
    }
}

void AheadRenderer::FollowDevicePriority(int& applied) const {
    const int wanted = devicePriority.load(std::memory_order_relaxed);
    if (wanted < 0 || wanted == applied) {
        return;
    }
    applied = wanted;
#if defined(__unix__) || defined(__APPLE__)
    sched_param param{};
    param.sched_priority = wanted & 0xff;
    // Without the right to it the worker stays at its own priority.
    pthread_setschedparam(pthread_self(), wanted >> 8, &param);
#endif
}

void AheadRenderer::Work(size_t index) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "ahead render");
#endif
    int applied = -1;
    for (;;) {
        const uint32_t seen = bell.Value();
        if (quit.load(std::memory_order_seq_cst)) {
            return;
        }
        FollowDevicePriority(applied);
        if (fpKnown.load(std::memory_order_acquire)) {
            // The same rounding and denormal modes as the device's pass.
            SetFpModes(fpModes.load(std::memory_order_relaxed));
        }
        const std::shared_ptr<const ChainList> list = std::atomic_load(&published);
        // One chunk per chain a pass, so the rings fill evenly. Each pass
        // takes the device's block length afresh: a round begun before the
        // blocks grew shorter would otherwise go on topping rings up to the
        // longer blocks' look-ahead, inside chains the device may need.
        for (bool rendered = true; rendered && !quit.load(std::memory_order_relaxed);) {
            rendered = false;
            const int chunk = blockFrames.load(std::memory_order_relaxed);
            const int target = aheadFrames();
            for (const std::shared_ptr<AheadChain>& chain : *list) {
                rendered = chain->RenderAhead(chunk, target) || rendered;
            }
        }
        parkedOn[index].store(seen, std::memory_order_seq_cst);
        bell.WaitWhile(seen);
        parkedOn[index].store(kAwake, std::memory_order_seq_cst);
    }
}

}  // namespace audio
