// One 512-sample block at 44.1 kHz through 30 tracks (15 singing, 15 imported
// audio, each through its panorama node) and the mixer, as the device callback
// renders it. The deadline of such a block is 11.6 ms; the callback must not
// allocate, so the benchmark counts allocations while it runs; its control adds
// one malloc a block and must read 1.
#include "allocation_counter.h"
#include "audio/ai/fragment.h"
#include "audio/node/ai_singer_node.h"
#include "audio/node/panorama_node.h"
#include "audio/node/raw_audio_node.h"

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;
constexpr int kTracksPerKind = 15;
constexpr double kSongSeconds = 40.0;

// Has ffmpeg synthesize a tone, with one expression per channel joined by "|": one channel gives
// 440 Hz alone, two give 440 Hz on the first and 550 Hz on the second. The path is returned even
// when ffmpeg fails; the failure only shows on stderr.
std::string MakeFile(const std::filesystem::path& dir, const std::string& name, int channels, double seconds) {
    const std::string path = (dir / name).string();
    std::string expression = "0.3*sin(440*2*PI*t)";
    for (int c = 1; c < channels; ++c) expression += "|0.2*sin(550*2*PI*t)";
    const std::string command = "ffmpeg -v error -y -f lavfi -i 'aevalsrc=" + expression + ":s=44100:d=" +
                                std::to_string(seconds) + "' '" + path + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "could not make %s\n", path.c_str());
    }
    return path;
}

struct Track {
    std::unique_ptr<audio::ProcessorBase> source;
    audio::PanoramaNode panorama;
};

// Does the file making, loading and track building in its constructor, so that RenderBlock only
// has to reuse the two buffers and the finished tracks.
class Session {
public:
    Session() : mix(2, kBlock), block(2, kBlock) {
        const auto dir = std::filesystem::temp_directory_path() / "quorvel-audio-nodes-bench";
        std::filesystem::create_directories(dir);
        // Longer than the 3 s fragments built from it below.
        const std::string wave = MakeFile(dir, "wave.wav", 1, 3.3);
        const std::string song = MakeFile(dir, "song.wav", 2, kSongSeconds);
        std::ifstream in(wave, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});

        for (int t = 0; t < kTracksPerKind; ++t) {
            auto singer = std::make_unique<audio::AISingerNode>();
            const int64_t key = singer->addPattern(0.0, kSongSeconds, 0.0, kSongSeconds);
            // 3 s fragments every 2.95 s: neighbours cross-fade over 0.05 s.
            for (double start = 0.0; start + 3.0 < kSongSeconds; start += 2.95) {
                // The second fragment, start 2.95, runs to 5.95 with inner times 3.0 and 5.9, so
                // it overlaps the first one, which ends at 3.0. The last start is 35.4, because
                // one more step would end past 40 s.
                singer->addFragment(key, std::make_shared<audio::Fragment>(
                                             bytes.data(), static_cast<int64_t>(bytes.size()), start, start + 3.0,
                                             start, start + 0.05, start + 2.95, start + 3.0, kRate));
            }
            singer->setVolumeCurve(key, 0, std::vector<float>(4000, 0.8f));
            AddTrack(std::move(singer), t);

            auto raw = std::make_unique<audio::RawAudioNode>();
            const int64_t pattern = raw->addPattern(0.0, kSongSeconds, 0.0, kSongSeconds, song);
            raw->setPatternRange(pattern, 0.0, kSongSeconds, 0.0, kSongSeconds);
            AddTrack(std::move(raw), t);
        }
    }

    // Each track renders into the same scratch block, source first and panorama second, and is
    // then added to the mix. The mix has to be cleared first, since addFrom sums onto what is
    // there.
    void RenderBlock() {
        mix.clear();
        juce::MidiBuffer midi;
        for (const auto& track : tracks) {
            track->source->processBlock(block, midi);
            track->panorama.processBlock(block, midi);
            mix.addFrom(0, 0, block, 0, 0, kBlock);
            mix.addFrom(1, 0, block, 1, 0, kBlock);
        }
        position += kBlock;
        // Wraps one second before the song's end, at 39 * 44100 = 1719900 samples, so rendering
        // stays inside the patterns however long the benchmark runs. From zero that happens on
        // block 3360, when position reaches 1720320.
        if (position > (kSongSeconds - 1.0) * kRate) {
            position = 0;
        }
        // Moved only after all tracks have rendered, so every source starts the next block at the
        // same sample.
        for (const auto& track : tracks) track->source->setPosition(position);
    }

    float Level() const { return mix.getMagnitude(0, kBlock); }

private:
    // Prepares and starts the source before the track joins the list. An index of 0 to 14 becomes
    // a pan of -7 to 7, and the singing and the imported track of one index share pan and meter
    // id.
    void AddTrack(std::unique_ptr<audio::ProcessorBase> source, int index) {
        source->prepareToPlay(kRate, kBlock);
        source->start();
        auto track = std::make_unique<Track>();
        track->source = std::move(source);
        track->panorama.setPan(static_cast<float>(index - 7));
        track->panorama.setGain(0.7f);
        track->panorama.setMeterId(index);
        tracks.push_back(std::move(track));
    }

    std::vector<std::unique_ptr<Track>> tracks;
    juce::AudioBuffer<float> mix;
    juce::AudioBuffer<float> block;
    int position = 0;
};

// The session is static, so it is built once and serves both benchmarks and every repeated call of
// them; its setup allocations fall before Start. Log level 2 keeps glog's info and warning
// messages out of the run.
void RenderCounted(benchmark::State& state, bool malloc_once_per_block) {
    FLAGS_minloglevel = 2;
    static Session session;
    session.RenderBlock();  // the first block takes over the prebuilt lists
    // Counts on all threads, so an allocation made by a background thread meanwhile shows up in
    // the result as well.
    allocation_counter::Start();
    long blocks = 0;
    for (auto _ : state) {
        session.RenderBlock();
        benchmark::DoNotOptimize(session.Level());
        if (malloc_once_per_block) {
            void* memory = std::malloc(64);
            // Keeps the compiler from dropping the malloc and free pair as unused, which would
            // make the control read 0.
            benchmark::DoNotOptimize(memory);
            std::free(memory);
        }
        ++blocks;
    }
    const long allocations = allocation_counter::Stop();
    // The max avoids a division by zero if the loop ran no block.
    state.counters["allocations_per_block"] =
        benchmark::Counter(static_cast<double>(allocations) / std::max(blocks, 1L));
}

void BM_ThirtyTracksOneBlock(benchmark::State& state) { RenderCounted(state, false); }
void BM_ThirtyTracksOneBlockControlMallocsOnce(benchmark::State& state) { RenderCounted(state, true); }

}  // namespace

// CPU time is taken for the whole process, so work done on other threads is included.
BENCHMARK(BM_ThirtyTracksOneBlock)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ThirtyTracksOneBlockControlMallocsOnce)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
