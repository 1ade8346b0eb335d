#include "voice_transcriber.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel::standin {

namespace {

constexpr int kWindow = 1024;  // 64 ms: two periods of a low male voice
// Frames this far below the take's loudest are silence, whatever the take's level;
// never stricter than -45 dB, never below the floor of a 16-bit file.
constexpr float kSilenceBelowPeakDb = 40.0f;
constexpr float kLoudestSilenceDb = -45.0f;
constexpr float kQuietestSilenceDb = -105.0f;
constexpr float kMinConfidence = 0.7f;
// Stricter than aubio's 0.15: an open vowel's strong second harmonic otherwise
// reads as the octave above.
constexpr float kYinTolerance = 0.07f;
constexpr float kSplitSemitones = 0.8f;
constexpr int kSettleFrames = 4;      // frames away from the note before it counts as a new one
constexpr int kGapFrames = 3;         // unvoiced frames that end a note
constexpr int kShortestFrames = 6;    // shorter runs are glides or noise, not notes
constexpr int kLongestConsonant = 15;
// A dip parts two notes when it lies this far below the voice on both sides
// within kDipReach frames: a consonant, a glottal stop, a short breath.
constexpr float kDipDb = 9.0f;
constexpr int kDipReach = 5;
// How far after a dip an onset may lie and still be the next note's start.
constexpr int kOnsetReach = 3;
// A run this short whose pitch moves this far, going straight on into a note
// the pitch settles on, is the glide into that note.
constexpr int kLongestGlide = 12;
constexpr float kGlideSemitones = 1.0f;

struct Frame {
    float hz = 0;
    float key = 0;
    bool voiced = false;
    bool loud = false;
    bool onset = false;
    bool dip = false;  // the voice breaks here: the next note starts after it
    float level_db = -120.0f;
};

struct Run {
    int start = 0;
    int end = 0;  // exclusive
    std::vector<float> keys;
    bool articulated = false;  // begun after a break in the voice, not by the pitch moving on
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

// Marks the frames where the level dips kDipDb below the voice on both sides (a
// break or a consonant); of a stretch of such frames only the deepest.
void MarkDips(std::vector<Frame>& frames) {
    const int count = int(frames.size());
    for (int k = 0; k < count; ++k) {
        float before = -120.0f;
        float after = -120.0f;
        for (int d = 1; d <= kDipReach; ++d) {
            before = std::max(before, k >= d ? frames[size_t(k - d)].level_db : -120.0f);
            after = std::max(after, k + d < count ? frames[size_t(k + d)].level_db : -120.0f);
        }
        const float level = frames[size_t(k)].level_db;
        const bool deepest = (k == 0 || frames[size_t(k - 1)].level_db > level) &&
                             (k + 1 == count || frames[size_t(k + 1)].level_db >= level);
        frames[size_t(k)].dip = deepest && before - level >= kDipDb && after - level >= kDipDb;
    }
}

// The silence threshold of a take: kSilenceBelowPeakDb under its loudest frame.
float SilenceDb(const std::vector<float>& samples, int count) {
    float loudest = -120.0f;
    for (int k = 0; k < count; ++k) {
        const float* frame = samples.data() + size_t(k) * VoiceTranscriber::kHop;
        loudest = std::max(loudest, LevelDb(frame, VoiceTranscriber::kHop));
    }
    return std::clamp(loudest - kSilenceBelowPeakDb, kQuietestSilenceDb, kLoudestSilenceDb);
}

// Frame k describes the 10 ms from k × 10 ms. aubio answers for the window
// ending at the hop just fed, so its answers are read that many hops late.
std::vector<Frame> AnalyseFrames(const std::vector<float>& samples) {
    const int count = int(samples.size() / VoiceTranscriber::kHop);
    const int late = int(std::lround(double(kWindow) / (2 * VoiceTranscriber::kHop) - 0.5));
    const float silence_db = SilenceDb(samples, count);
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
    aubio_pitch_set_silence(pitch.get(), silence_db);
    aubio_pitch_set_tolerance(pitch.get(), kYinTolerance);
    aubio_onset_set_silence(onset.get(), silence_db);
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
        frame.loud = frame.level_db > silence_db;
        const float hz = pitch_out->data[0];
        frame.voiced = frame.loud && hz > 50 && hz < 1600 && aubio_pitch_get_confidence(pitch.get()) >= kMinConfidence;
        if (frame.voiced) {
            frame.hz = hz;
            frame.key = 69.0f + 12.0f * std::log2(hz / 440.0f);
        }
    }
    ConfirmOnsets(frames);
    MarkDips(frames);
    return frames;
}

// The frame a note starts at after a dip at `dip`: a confirmed onset close
// after it, else the frame after the dip.
int StartAfterDip(const std::vector<Frame>& frames, int dip) {
    for (int k = dip + 1; k <= dip + kOnsetReach && k < int(frames.size()); ++k) {
        if (frames[size_t(k)].onset) {
            return k;
        }
    }
    return dip + 1;
}

// Glides become the start of the note they lead into, from the last back, so
// that a glide cut in two pieces folds whole.
void FoldGlides(std::vector<Run>& runs) {
    for (size_t i = runs.size(); i-- > 1;) {
        Run& glide = runs[i - 1];
        Run& note = runs[i];
        const auto [low, high] = std::minmax_element(glide.keys.begin(), glide.keys.end());
        if (glide.end == note.start && !note.articulated && glide.end - glide.start < kLongestGlide &&
            *high - *low >= kGlideSemitones) {
            note.start = glide.start;
            note.articulated = glide.articulated;
            runs.erase(runs.begin() + std::ptrdiff_t(i - 1));
        }
    }
}

std::vector<Run> SplitIntoRuns(const std::vector<Frame>& frames) {
    std::vector<Run> runs;
    Run current;
    bool open = false;
    int unvoiced = 0;
    int away = 0;
    int resume = -1;  // after a dip inside a run: the frame the next note starts at
    const auto close = [&](int end) {
        current.end = end;
        // Keys of frames past the end (those that moved away before a split) go;
        // frames the voice skipped inside the run have none.
        current.keys.resize(std::min(current.keys.size(), size_t(current.end - current.start)));
        if (current.end - current.start >= kShortestFrames) {
            runs.push_back(current);
        }
        open = false;
    };
    const auto begin = [&](int start, bool articulated) {
        current = Run{start, start, {}, articulated};
        for (int k = start; k < int(frames.size()) && frames[size_t(k)].voiced && k < start + away; ++k) {
            current.keys.push_back(frames[size_t(k)].key);
        }
        open = true;
    };
    for (int k = 0; k < int(frames.size()); ++k) {
        const Frame& frame = frames[size_t(k)];
        if (open && frame.dip) {
            // The voice breaks: this note ends here, voiced or not.
            close(k);
            away = 0;
            resume = StartAfterDip(frames, k);
        }
        if (!frame.voiced) {
            if (open && ++unvoiced >= kGapFrames) {
                close(k - unvoiced + 1);
            }
            away = 0;
            continue;
        }
        if (k < resume) {
            continue;  // the rise out of the dip, before its onset
        }
        unvoiced = 0;
        if (!open) {
            away = 0;
            begin(k, true);
        } else if (std::abs(frame.key - Median(current.keys)) > kSplitSemitones) {
            if (++away >= kSettleFrames) {
                const int from = k - away + 1;
                close(from);
                begin(from, false);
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
    FoldGlides(runs);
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
    int previous_frames = 0;  // how long the run of the last note was
    for (const Run& run : SplitIntoRuns(frames)) {
        const int key = int(std::lround(Median(run.keys)));
        const int start = SnapToGrid(run.start);
        const int end = std::max(start + kGridTicks, SnapToGrid(run.end));
        const int length = run.end - run.start;
        if (key < 0 || key > 127) {
            continue;
        }
        if (!result.notes.empty()) {
            MidiNote& previous = result.notes.back();
            if (previous.key == key && previous.end >= start && !run.articulated) {
                previous.end = std::max(previous.end, end);  // one note that wavered
                previous_frames += length;
                continue;
            }
            if (start <= previous.start) {
                // Two runs in one grid cell: the longer is the note, the other a glide.
                if (length <= previous_frames) {
                    continue;
                }
                result.notes.pop_back();
                result.consonant_seconds.pop_back();
            } else {
                previous.end = std::min(previous.end, start);
            }
        }
        result.notes.push_back({key, start, end});
        previous_frames = length;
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
