#include "voice_transcriber.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel::standin {

namespace {

constexpr int kWindow = 1024;  // 64 ms: two periods of a low male voice
constexpr float kSilenceDb = -45.0f;
constexpr float kMinConfidence = 0.7f;
// Stricter than aubio's 0.15: an open vowel's strong second harmonic otherwise
// reads as the octave above.
constexpr float kYinTolerance = 0.07f;
constexpr float kSplitSemitones = 0.8f;
constexpr int kSettleFrames = 4;      // frames away from the note before it counts as a new one
constexpr int kGapFrames = 3;         // unvoiced frames that end a note
constexpr int kShortestFrames = 6;    // shorter runs are glides or noise, not notes
constexpr int kLongestConsonant = 15;

struct Frame {
    float hz = 0;
    float key = 0;
    bool voiced = false;
    bool loud = false;
    bool onset = false;
    float level_db = -120.0f;
};

struct Run {
    int start = 0;
    int end = 0;  // exclusive
    std::vector<float> keys;
};

float Median(std::vector<float> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

float LevelDb(const float* samples, int count) {
    double energy = 0;
    for (int i = 0; i < count; ++i) {
        energy += double(samples[i]) * samples[i];
    }
    return count > 0 && energy > 0 ? float(10 * std::log10(energy / count)) : -120.0f;
}

// The spectral flux also rises inside a steady note; an onset that splits a note
// is one where the voice gets louder after a dip.
void ConfirmOnsets(std::vector<Frame>& frames) {
    constexpr int kAround = 3;
    constexpr float kRiseDb = 4.0f;
    for (size_t k = 0; k < frames.size(); ++k) {
        if (!frames[k].onset) {
            continue;
        }
        float before = 0;
        float after = -120.0f;
        for (int d = 1; d <= kAround; ++d) {
            before = std::min(before, k >= size_t(d) ? frames[k - size_t(d)].level_db : -120.0f);
            after = std::max(after, k + size_t(d) < frames.size() ? frames[k + size_t(d)].level_db : -120.0f);
        }
        frames[k].onset = after - before >= kRiseDb;
    }
}

// Frame k describes the 10 ms from k × 10 ms. aubio answers for the window
// ending at the hop just fed, so its answers are read that many hops late.
std::vector<Frame> AnalyseFrames(const std::vector<float>& samples) {
    const int count = int(samples.size() / VoiceTranscriber::kHop);
    const int late = int(std::lround(double(kWindow) / (2 * VoiceTranscriber::kHop) - 0.5));
    std::vector<Frame> frames(static_cast<size_t>(count));
    std::unique_ptr<aubio_pitch_t, void (*)(aubio_pitch_t*)> pitch(
        new_aubio_pitch("yinfast", kWindow, VoiceTranscriber::kHop, VoiceTranscriber::kSampleRate), del_aubio_pitch);
    std::unique_ptr<aubio_onset_t, void (*)(aubio_onset_t*)> onset(
        new_aubio_onset("specflux", kWindow, VoiceTranscriber::kHop, VoiceTranscriber::kSampleRate), del_aubio_onset);
    std::unique_ptr<fvec_t, void (*)(fvec_t*)> in(new_fvec(VoiceTranscriber::kHop), del_fvec);
    std::unique_ptr<fvec_t, void (*)(fvec_t*)> pitch_out(new_fvec(1), del_fvec);
    std::unique_ptr<fvec_t, void (*)(fvec_t*)> onset_out(new_fvec(1), del_fvec);
    if (!pitch || !onset || !in || !pitch_out || !onset_out) {
        return {};
    }
    aubio_pitch_set_unit(pitch.get(), "Hz");
    aubio_pitch_set_silence(pitch.get(), kSilenceDb);
    aubio_pitch_set_tolerance(pitch.get(), kYinTolerance);
    aubio_onset_set_silence(onset.get(), kSilenceDb);
    aubio_onset_set_minioi_ms(onset.get(), 80);
    for (int hop = 0; hop < count + late; ++hop) {
        for (int i = 0; i < VoiceTranscriber::kHop; ++i) {
            const size_t at = size_t(hop) * VoiceTranscriber::kHop + size_t(i);
            in->data[i] = at < samples.size() ? samples[at] : 0.0f;
        }
        aubio_pitch_do(pitch.get(), in.get(), pitch_out.get());
        aubio_onset_do(onset.get(), in.get(), onset_out.get());
        if (onset_out->data[0] != 0) {
            // aubio gives the onset's own time, its delay already taken off.
            const int k = int(aubio_onset_get_last(onset.get()) / VoiceTranscriber::kHop);
            if (k >= 0 && k < count) {
                frames[size_t(k)].onset = true;
            }
        }
        const int k = hop - late;
        if (k < 0 || k >= count) {
            continue;
        }
        Frame& frame = frames[size_t(k)];
        frame.level_db = LevelDb(samples.data() + size_t(k) * VoiceTranscriber::kHop, VoiceTranscriber::kHop);
        frame.loud = frame.level_db > kSilenceDb;
        const float hz = pitch_out->data[0];
        frame.voiced = frame.loud && hz > 50 && hz < 1600 && aubio_pitch_get_confidence(pitch.get()) >= kMinConfidence;
        if (frame.voiced) {
            frame.hz = hz;
            frame.key = 69.0f + 12.0f * std::log2(hz / 440.0f);
        }
    }
    ConfirmOnsets(frames);
    return frames;
}

std::vector<Run> SplitIntoRuns(const std::vector<Frame>& frames) {
    std::vector<Run> runs;
    Run current;
    bool open = false;
    int unvoiced = 0;
    int away = 0;
    const auto close = [&](int end) {
        current.end = end;
        current.keys.resize(size_t(current.end - current.start));
        if (current.end - current.start >= kShortestFrames) {
            runs.push_back(current);
        }
        open = false;
    };
    const auto begin = [&](int start) {
        current = Run{start, start, {}};
        for (int k = start; k < int(frames.size()) && frames[size_t(k)].voiced && k < start + away; ++k) {
            current.keys.push_back(frames[size_t(k)].key);
        }
        open = true;
    };
    for (int k = 0; k < int(frames.size()); ++k) {
        const Frame& frame = frames[size_t(k)];
        if (!frame.voiced) {
            if (open && ++unvoiced >= kGapFrames) {
                close(k - unvoiced + 1);
            }
            away = 0;
            continue;
        }
        unvoiced = 0;
        if (!open) {
            away = 0;
            begin(k);
        } else if (frame.onset && k - current.start >= kShortestFrames) {
            close(k);
            away = 0;
            begin(k);
        } else if (std::abs(frame.key - Median(current.keys)) > kSplitSemitones) {
            if (++away >= kSettleFrames) {
                const int from = k - away + 1;
                close(from);
                begin(from);
                away = 0;
                continue;
            }
        } else {
            away = 0;
        }
        current.keys.push_back(frame.key);
    }
    if (open) {
        close(int(frames.size()) - unvoiced);
    }
    return runs;
}

int SnapToGrid(int frame) {
    const double ticks = double(frame) * VoiceTranscriber::kTicksPerSecond / 100.0;
    return int(std::lround(ticks / VoiceTranscriber::kGridTicks)) * VoiceTranscriber::kGridTicks;
}

}  // namespace

Transcription VoiceTranscriber::Transcribe(const std::vector<float>& samples) {
    const std::vector<Frame> frames = AnalyseFrames(samples);
    Transcription result;
    for (const Frame& frame : frames) {
        result.pitch_hz.push_back(frame.hz);
    }
    for (const Run& run : SplitIntoRuns(frames)) {
        const int key = int(std::lround(Median(run.keys)));
        const int start = SnapToGrid(run.start);
        const int end = std::max(start + kGridTicks, SnapToGrid(run.end));
        if (!result.notes.empty()) {
            MidiNote& previous = result.notes.back();
            if (previous.key == key && previous.end >= start && !frames[size_t(run.start)].onset) {
                previous.end = std::max(previous.end, end);  // one note that wavered
                continue;
            }
            if (start <= previous.start) {
                continue;  // two runs in one grid cell: the first stands
            }
            previous.end = std::min(previous.end, start);
        }
        if (key < 0 || key > 127) {
            continue;
        }
        result.notes.push_back({key, start, end});
        int consonant = 0;
        for (int k = run.start - 1; k >= 0 && consonant < kLongestConsonant && frames[size_t(k)].loud &&
                                    !frames[size_t(k)].voiced;
             --k) {
            ++consonant;
        }
        result.consonant_seconds.push_back(float(consonant) / 100.0f);
    }
    return result;
}

}  // namespace quorvel::standin
