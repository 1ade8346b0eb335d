// The audio thread's work per device block while a song of 90 tracks plays on
// the JACK device: 45 singing tracks, each with its hall reverb on, and 45
// audio tracks. Each block's thread CPU time and wall time (from the device's
// call to the end of the engine's graph) are taken against the block's
// deadline, 512 frames at 44.1 kHz = 11.6 ms; the counters give the median and,
// per 4-second phase (8 of them), the largest share. Target: largest share
// under 50 %, and no block over the deadline.
//
// The second argument puts another program's disk load beside the song: a
// thread writing and syncing a large file in the temporary folder, where the
// decoded audio lies (DiskWriter); without it the same play is the anchor.
// Also counted: the blocks over the deadline, the device's xruns, and the
// audio tracks' blocks that found their frames missing from the read-ahead
// rings (played silent).
//
// FirstSecondsAfterALocate locates to a new place and plays 3 s from there,
// with the decoded audio's pages dropped from the page cache and the writer
// on (argument 1), or with everything cached and no writer (0, the anchor):
// the late and the missing blocks of those 3 s, and how long the locate and
// the start took.
// The singing tracks render ahead on worker threads, where the reverbs run:
// the counters also give the workers' CPU time between one device block and
// the next (summed over the workers, against the same deadline), the blocks
// the device rendered itself for a track whose ring lacked them, those in
// which it waited for a worker inside the track's chain, and the tracks'
// blocks played silent (during the phases, and while the stop holds the
// chains).
//
// LocatesAndStartsWhilePlaying plays the song with the writer on and, every
// 600 ms, locates while it plays (backwards and forwards by turns) or stops,
// locates and starts again, each time with the decoded audio's pages dropped
// first: the caller's loop (a 2 ms timer, as the editor's event loop runs)
// is timed throughout. Counters: the loop's largest lateness within 100 ms of
// each locate or start (p95 and max over them), the same over as long at
// the middle of each gap, with nothing happening (the anchor; "ratio" the
// p95s' quotient), and how long after each the song went on from the new
// place (the transport waits for the rings; median, p95 and max), with the blocks
// held silent for that and the audio blocks still missing.
// QUORVEL_BENCH_AHEAD_BLOCKS sets the look-ahead in device blocks;
// QUORVEL_BENCH_DIRECT_READS=1 has the device read the decoded files itself,
// as it did before the read-ahead, for comparison.
// Needs the output device: run it under scripts/with-jack.
#include "audio/ai/fragment.h"
#include "audio/audio/audio_read_ahead.h"
#include "audio/audio/cached_audio.h"
#include "audio/audio/transport_gate.h"
#include "audio/context/audio_context.h"
#include "audio/context/message_dispatch.h"
#include "audio/live/ahead_renderer.h"

#include <benchmark/benchmark.h>

#include "disk_writer.h"
#include "tone_files.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSingingTracks = 45;
constexpr int kAudioTracks = 45;
constexpr double kSongSeconds = 60.0;
constexpr double kFragmentSeconds = 10.0;
constexpr double kPhaseSeconds = 4.0;
constexpr int kPhases = 8;
constexpr double kAfterLocateSeconds = 3.0;
constexpr double kDeadline = 512.0 / 44100.0;
constexpr int kMaxBlocks = 1 << 16;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The device thread's page faults and context switches so far: what a block
// that took long spent its time on, besides the engine's work.
struct ThreadEvents {
    long minorFaults = 0;
    long majorFaults = 0;
    long forcedSwitches = 0;
    long waits = 0;
};

ThreadEvents ThreadEventsNow() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_minflt, usage.ru_majflt, usage.ru_nivcsw, usage.ru_nvcsw};
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One callback before the engine's player marks the block's start, one after
// it records the block.
struct BlockTimes {
    std::vector<double> cpu = std::vector<double>(kMaxBlocks);
    std::vector<double> wall = std::vector<double>(kMaxBlocks);
    std::vector<ThreadEvents> events = std::vector<ThreadEvents>(kMaxBlocks);
    std::vector<double> workerCpu = std::vector<double>(kMaxBlocks);
    std::atomic<int> count{0};
    std::atomic<bool> recording{false};
    double startCpu = 0.0;
    double startWall = 0.0;
    ThreadEvents startEvents;
    std::atomic<const audio::AheadRenderer*> workers{nullptr};
    double lastWorkerCpu = 0.0;
};

class BlockStart : public juce::AudioIODeviceCallback {
public:
    explicit BlockStart(BlockTimes& times) : times_(times) {}
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const*, int, int,
                                          const juce::AudioIODeviceCallbackContext&) override {
        times_.startEvents = ThreadEventsNow();
        times_.startCpu = ThreadCpuSeconds();
        times_.startWall = WallSeconds();
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

private:
    BlockTimes& times_;
};

class BlockEnd : public juce::AudioIODeviceCallback {
public:
    explicit BlockEnd(BlockTimes& times) : times_(times) {}
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const*, int, int,
                                          const juce::AudioIODeviceCallbackContext&) override {
        const audio::AheadRenderer* workers = times_.workers.load(std::memory_order_acquire);
        const double workerCpu = workers != nullptr ? workers->workerCpuSeconds() : 0.0;
        const double workerCpuBefore = times_.lastWorkerCpu;
        times_.lastWorkerCpu = workerCpu;
        if (!times_.recording.load(std::memory_order_acquire)) return;
        const int at = times_.count.load(std::memory_order_relaxed);
        if (at >= kMaxBlocks) return;
        times_.workerCpu[at] = workerCpu - workerCpuBefore;
        times_.cpu[at] = ThreadCpuSeconds() - times_.startCpu;
        times_.wall[at] = WallSeconds() - times_.startWall;
        const ThreadEvents now = ThreadEventsNow();
        const ThreadEvents& before = times_.startEvents;
        times_.events[at] = {now.minorFaults - before.minorFaults, now.majorFaults - before.majorFaults,
                             now.forcedSwitches - before.forcedSwitches, now.waits - before.waits};
        times_.count.store(at + 1, std::memory_order_release);
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

private:
    BlockTimes& times_;
};

std::filesystem::path WorkFolder() { return quorvel::bench::WorkFolder("quorvel-load-bench"); }
using quorvel::bench::MakeTone;

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

// The song, built once for every benchmark of the run, with the block markers
// around the engine's callback.
struct Song {
    audio::AudioContext* engine = nullptr;
    std::vector<std::pair<int, int64_t>> audioPatterns;  // track, pattern
    BlockTimes times;
    BlockStart start{times};
    BlockEnd end{times};
    bool ready = false;
};

Song* TheSong() {
    static Song* song = [] {
        auto* made = new Song();
        audio::AudioContext::SetPreferredDeviceType("JACK");
        audio::AudioContext* engine = audio::AudioContext::GetInstance();
        made->engine = engine;
        if (!engine->create() || !engine->start()) {
            return made;
        }
        const std::string accompaniment = (WorkFolder() / "accompaniment.wav").string();
        const std::string voice = (WorkFolder() / "voice.wav").string();
        MakeTone(accompaniment, kSongSeconds, 2, 220);
        MakeTone(voice, kFragmentSeconds, 1, 440);
        const std::vector<char> wave = quorvel::bench::ReadFile(voice);
        for (int t = 0; t < kSingingTracks; ++t) {
            const int track = quorvel::bench::AddRepeatedSingingTrack(*engine, wave, kSongSeconds, kFragmentSeconds);
            engine->SetPresetReverb(track, 0, -6.0f);
            engine->SetPresetReverbSwitch(track, true);
        }
        for (int t = 0; t < kAudioTracks; ++t) {
            const int track = engine->addTrack(1);
            made->audioPatterns.emplace_back(
                track, engine->addRawAudioPattern(track, 0, kSongSeconds, 0, kSongSeconds, accompaniment));
        }
        // The device calls its first callback first and then the others from the
        // last one added back: start marker, the engine, end marker.
        juce::AudioDeviceManager* devices = engine->getDeviceManager();
        engine->stop();
        devices->addAudioCallback(&made->start);
        devices->addAudioCallback(&made->end);
        engine->start();
        made->times.workers.store(engine->getAheadRenderer(), std::memory_order_release);
        if (const char* blocks = std::getenv("QUORVEL_BENCH_AHEAD_BLOCKS")) {
            engine->getAheadRenderer()->setAheadBlocks(std::atoi(blocks));
        }
        if (const char* direct = std::getenv("QUORVEL_BENCH_DIRECT_READS")) {
            engine->getReadAhead()->SetDirect(std::atoi(direct) != 0);
        }
        made->ready = true;
        return made;
    }();
    return song;
}

// The song, or null with the benchmark skipped when there is no device.
Song* ReadySong(benchmark::State& state) {
    Song* song = TheSong();
    if (!song->ready) {
        state.SkipWithError("no output device: run under scripts/with-jack");
        return nullptr;
    }
    return song;
}

// Hands every decoded file's pages back, as a cold start would find them.
void DropDecodedPages(Song& song) {
    for (const auto& [track, pattern] : song.audioPatterns) {
        double duration = 0.0;
        int rate = 0;
        int channels = 0;
        if (auto decoded = song.engine->getRawAudioPatternWave(track, pattern, duration, rate, channels)) {
            decoded->ReleasePages(0, decoded->frames());
        }
    }
}

// Lets the engine's messages through for `seconds`.
void PlayFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        audio::DispatchEngineMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The device's xruns so far (JACK counts them); -1 where it does not tell.
int XRuns(audio::AudioContext* engine) {
    juce::AudioIODevice* device = engine->getDeviceManager()->getCurrentAudioDevice();
    return device != nullptr ? device->getXRunCount() : -1;
}

int CountOver(const std::vector<double>& values, double limit) {
    return static_cast<int>(std::count_if(values.begin(), values.end(), [&](double v) { return v > limit; }));
}

void NinetyTracksWithFortyFiveHallReverbs(benchmark::State& state) {
    Song* song = ReadySong(state);
    if (song == nullptr) {
        return;
    }
    audio::AudioContext* engine = song->engine;
    BlockTimes& times = song->times;
    const bool withWriter = state.range(0) != 0;
    const double deadline = kDeadline;
    audio::AheadRenderer& ahead = *engine->getAheadRenderer();
    audio::AudioReadAhead& readAhead = *engine->getReadAhead();

    for (auto _ : state) {
        std::unique_ptr<quorvel::bench::DiskWriter> writer;
        if (withWriter) {
            writer = std::make_unique<quorvel::bench::DiskWriter>(WorkFolder().string(), kPhases * kPhaseSeconds + 5);
            PlayFor(1.0);  // the writer's load is up before the song starts
        }
        const int64_t renderedBefore = ahead.deviceRenderedBlocks();
        const int64_t silentBefore = ahead.silentBlocks();
        const int64_t waitedBefore = ahead.waitedBlocks();
        const int64_t missingBefore = readAhead.missingBlocks();
        const int xrunsBefore = XRuns(engine);
        engine->seek(0.0);
        engine->startBeat();
        times.count.store(0);
        times.recording.store(true, std::memory_order_release);
        std::vector<double> phaseMaxCpu, phaseMaxWall, phaseMaxWorkerCpu;
        int phaseStart = 0;
        for (int phase = 0; phase < kPhases; ++phase) {
            PlayFor(kPhaseSeconds);
            const int count = times.count.load(std::memory_order_acquire);
            phaseMaxCpu.push_back(*std::max_element(times.cpu.begin() + phaseStart, times.cpu.begin() + count));
            phaseMaxWall.push_back(*std::max_element(times.wall.begin() + phaseStart, times.wall.begin() + count));
            phaseMaxWorkerCpu.push_back(
                *std::max_element(times.workerCpu.begin() + phaseStart, times.workerCpu.begin() + count));
            phaseStart = count;
        }
        times.recording.store(false);
        // The phases' own counts; the stop's hold of every chain apart.
        const int64_t rendered = ahead.deviceRenderedBlocks() - renderedBefore;
        const int64_t silent = ahead.silentBlocks() - silentBefore;
        const int64_t waited = ahead.waitedBlocks() - waitedBefore;
        const int64_t missing = readAhead.missingBlocks() - missingBefore;
        const int xruns = XRuns(engine) - xrunsBefore;
        engine->stopBeat();
        const double writtenMb = writer != nullptr ? static_cast<double>(writer->written()) / (1 << 20) : 0.0;
        writer.reset();
        const int count = times.count.load();
        const std::vector<double> cpu(times.cpu.begin(), times.cpu.begin() + count);
        const std::vector<double> wall(times.wall.begin(), times.wall.begin() + count);
        const std::vector<double> workerCpu(times.workerCpu.begin(), times.workerCpu.begin() + count);
        state.counters["blocks"] = count;
        state.counters["blocks_over_deadline"] = CountOver(wall, deadline);
        state.counters["audio_blocks_missing"] = static_cast<double>(missing);
        state.counters["device_xruns"] = xruns;
        state.counters["disk_written_mb"] = writtenMb;
        state.counters["cpu_median_pct"] = 100.0 * Quantile(cpu, 0.5) / deadline;
        state.counters["wall_median_pct"] = 100.0 * Quantile(wall, 0.5) / deadline;
        state.counters["wall_p99_pct"] = 100.0 * Quantile(wall, 0.99) / deadline;
        state.counters["wall_max_pct"] = 100.0 * *std::max_element(wall.begin(), wall.end()) / deadline;
        state.counters["worker_cpu_median_pct"] = 100.0 * Quantile(workerCpu, 0.5) / deadline;
        state.counters["worker_cpu_p99_pct"] = 100.0 * Quantile(workerCpu, 0.99) / deadline;
        state.counters["track_blocks_device_rendered"] = static_cast<double>(rendered);
        state.counters["track_blocks_silent"] = static_cast<double>(silent);
        state.counters["track_blocks_waited"] = static_cast<double>(waited);
        state.counters["track_blocks_silent_at_stop"] =
            static_cast<double>(ahead.silentBlocks() - silentBefore - silent);
        // The longest block's page faults and context switches.
        const int worst = static_cast<int>(std::max_element(wall.begin(), wall.end()) - wall.begin());
        state.counters["worst_block_minor_faults"] = static_cast<double>(times.events[worst].minorFaults);
        state.counters["worst_block_major_faults"] = static_cast<double>(times.events[worst].majorFaults);
        state.counters["worst_block_forced_switches"] = static_cast<double>(times.events[worst].forcedSwitches);
        state.counters["worst_block_waits"] = static_cast<double>(times.events[worst].waits);
        for (int phase = 0; phase < kPhases; ++phase) {
            state.counters["cpu_max_pct_phase" + std::to_string(phase + 1)] = 100.0 * phaseMaxCpu[phase] / deadline;
            state.counters["wall_max_pct_phase" + std::to_string(phase + 1)] = 100.0 * phaseMaxWall[phase] / deadline;
            state.counters["worker_cpu_max_pct_phase" + std::to_string(phase + 1)] =
                100.0 * phaseMaxWorkerCpu[phase] / deadline;
        }
    }
}
BENCHMARK(NinetyTracksWithFortyFiveHallReverbs)
    ->ArgName("disk_writer")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

void FirstSecondsAfterALocate(benchmark::State& state) {
    Song* song = ReadySong(state);
    if (song == nullptr) {
        return;
    }
    audio::AudioContext* engine = song->engine;
    BlockTimes& times = song->times;
    const bool cold = state.range(0) != 0;
    static int locates = 0;
    for (auto _ : state) {
        // Somewhere else each time, so nothing of the last pass helps.
        const double at = 5.0 + static_cast<double>((locates++ * 11) % 45);
        std::unique_ptr<quorvel::bench::DiskWriter> writer;
        if (cold) {
            writer = std::make_unique<quorvel::bench::DiskWriter>(WorkFolder().string(), kAfterLocateSeconds + 8);
            PlayFor(1.0);
            DropDecodedPages(*song);
        }
        const int64_t missingBefore = engine->getReadAhead()->missingBlocks();
        times.count.store(0);
        times.recording.store(true, std::memory_order_release);
        const auto began = std::chrono::steady_clock::now();
        engine->seek(at);
        engine->startBeat();
        const double locateMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        PlayFor(kAfterLocateSeconds);
        times.recording.store(false);
        const int64_t missing = engine->getReadAhead()->missingBlocks() - missingBefore;
        engine->stopBeat();
        writer.reset();
        const int count = times.count.load();
        const std::vector<double> wall(times.wall.begin(), times.wall.begin() + count);
        state.counters["blocks"] = count;
        state.counters["blocks_over_deadline"] = CountOver(wall, kDeadline);
        state.counters["audio_blocks_missing"] = static_cast<double>(missing);
        state.counters["wall_max_pct"] =
            wall.empty() ? 0.0 : 100.0 * *std::max_element(wall.begin(), wall.end()) / kDeadline;
        state.counters["locate_and_start_ms"] = locateMs;
    }
}
BENCHMARK(FirstSecondsAfterALocate)
    ->ArgName("cold_beside_writer")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The loop's lateness and the song's resumption around locates and starts.
void LocatesAndStartsWhilePlaying(benchmark::State& state) {
    Song* song = ReadySong(state);
    if (song == nullptr) {
        return;
    }
    audio::AudioContext* engine = song->engine;
    using Clock = std::chrono::steady_clock;
    constexpr auto kTick = std::chrono::milliseconds(2);
    constexpr double kGapSeconds = 0.6;
    constexpr double kWindowSeconds = 0.1;
    constexpr int kEvents = 12;
    static int turn = 0;
    for (auto _ : state) {
        quorvel::bench::DiskWriter writer(WorkFolder().string(), kEvents * kGapSeconds + 4);
        const int64_t missingBefore = engine->getReadAhead()->missingBlocks();
        const int64_t heldBefore = engine->getTransportGate()->heldBlocks();
        engine->seek(1.0);
        engine->startBeat();
        PlayFor(1.0);
        std::vector<double> atEvent, quiet, resumed;
        for (int event = 0; event < kEvents; ++event) {
            // Backwards and forwards by turns, somewhere new each time.
            const double from = engine->getPlayPosition();
            const double step = 7.0 + static_cast<double>((turn++ * 5) % 17);
            double at = event % 2 == 0 ? from - step : from + step;
            if (at < 1.0 || at > kSongSeconds - 4.0) {
                at = 1.0 + std::fmod(at + kSongSeconds, kSongSeconds - 6.0);
            }
            DropDecodedPages(*song);
            PlayFor(0.05);
            // The loop: its largest lateness in the window after the event and
            // in the quiet one at the middle of the gap that follows.
            double eventLate = 0.0, quietLate = 0.0, resumedMs = -1.0;
            const Clock::time_point began = Clock::now();
            Clock::time_point due = began;
            bool done = false;
            while (true) {
                const Clock::time_point now = Clock::now();
                const double since = std::chrono::duration<double>(now - began).count();
                if (since >= kGapSeconds) {
                    break;
                }
                const double late = std::chrono::duration<double, std::milli>(now - due).count();
                // A timer due now: what this turn does makes the next one late.
                due = now + kTick;
                if (!done) {
                    done = true;
                    if (event % 3 == 2) {
                        engine->stopBeat();
                        engine->seek(at);
                        engine->startBeat();
                    } else {
                        engine->seek(at);
                    }
                } else if (since < kWindowSeconds) {
                    eventLate = std::max(eventLate, late);
                } else if (since >= kGapSeconds / 2 && since < kGapSeconds / 2 + kWindowSeconds) {
                    quietLate = std::max(quietLate, late);
                }
                if (resumedMs < 0.0 && done && engine->getPlayPosition() > at + 0.001) {
                    resumedMs = since * 1000.0;
                }
                audio::DispatchEngineMessages();
                std::this_thread::sleep_until(due);
            }
            atEvent.push_back(eventLate);
            quiet.push_back(quietLate);
            resumed.push_back(resumedMs < 0.0 ? kGapSeconds * 1000.0 : resumedMs);
        }
        engine->stopBeat();
        const double eventP95 = Quantile(atEvent, 0.95);
        const double quietP95 = Quantile(quiet, 0.95);
        state.counters["event_lateness_p95_ms"] = eventP95;
        state.counters["event_lateness_max_ms"] = *std::max_element(atEvent.begin(), atEvent.end());
        state.counters["quiet_lateness_p95_ms"] = quietP95;
        state.counters["ratio"] = quietP95 > 0.0 ? eventP95 / quietP95 : 0.0;
        state.counters["resumed_median_ms"] = Quantile(resumed, 0.5);
        state.counters["resumed_p95_ms"] = Quantile(resumed, 0.95);
        state.counters["resumed_max_ms"] = *std::max_element(resumed.begin(), resumed.end());
        state.counters["blocks_held"] =
            static_cast<double>(engine->getTransportGate()->heldBlocks() - heldBefore);
        state.counters["audio_blocks_missing"] =
            static_cast<double>(engine->getReadAhead()->missingBlocks() - missingBefore);
        state.counters["disk_written_mb"] = static_cast<double>(writer.written()) / (1 << 20);
    }
}
BENCHMARK(LocatesAndStartsWhilePlaying)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
