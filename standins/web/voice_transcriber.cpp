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
// reads as the octave above. The price is the octave below where the voice's
// periods are uneven, which CheckOctave takes back.
constexpr float kYinTolerance = 0.07f;
// A period of a half, a third or a quarter of YIN's is the pitch when the voice
// repeats after it nearly as well as after YIN's (periods that alternate, a hall
// or noise make the longer period look the better one); a strong second
// harmonic repeats after half the period clearly less well.
constexpr int kLargestDivisor = 4;
constexpr double kOctaveSlack = 0.05;
constexpr int kLargestChordDivisor = 8;
constexpr double kChordShare = 0.75;
// Frames on either side whose median key tells an octave slip of one frame.
constexpr int kOctaveNeighbours = 7;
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
// A note holds its key: this many frames in a row within kHeldSemitones
// (vibrato stays inside it) and not sliding faster than kHeldSlope. A sixteenth
// at the grid less its consonant; speech and the pieces of a slow glide never hold.
constexpr int kHeldFrames = 7;
constexpr float kHeldSemitones = 1.0f;
constexpr float kHeldSlope = 0.04f;  // semitones a frame: 4 a second
// After a glide the note starts where the voice comes within this of its key.
constexpr float kArrivedSemitones = 0.5f;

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

// An analysis copy of a take without its DC offset (the mean, then a 12 Hz
// one-pole high-pass for a drifting one): an offset would fill every break and
// dip with level.
std::vector<float> WithoutOffset(const std::vector<float>& samples) {
    double mean = 0;
    for (const float sample : samples) {
        mean += sample;
    }
    mean = samples.empty() ? 0 : mean / double(samples.size());
    constexpr double kPole = 0.995;
    std::vector<float> out(samples.size());
    double previous_in = 0;
    double previous_out = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double in = samples[i] - mean;
        previous_out = in - previous_in + kPole * previous_out;
        previous_in = in;
        out[i] = float(previous_out);
    }
    return out;
}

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

// Marks the stretches whose level lies kDipDb under the voice on both sides (a
// break, a consonant, a glottal stop, a breath), however long: the voice falls
// by kDipDb within kDipReach frames into it and rises as much out of it.
void MarkDips(std::vector<Frame>& frames) {
    const int count = int(frames.size());
    int k = 1;
    while (k < count) {
        float voice_before = -120.0f;
        for (int d = 1; d <= kDipReach && k - d >= 0; ++d) {
            voice_before = std::max(voice_before, frames[size_t(k - d)].level_db);
        }
        const float ceiling = voice_before - kDipDb;
        if (frames[size_t(k)].level_db > ceiling) {
            ++k;
            continue;
        }
        int end = k;  // exclusive
        while (end < count && frames[size_t(end)].level_db <= ceiling) {
            ++end;
        }
        float voice_after = -120.0f;
        for (int d = 0; d < kDipReach && end + d < count; ++d) {
            voice_after = std::max(voice_after, frames[size_t(end + d)].level_db);
        }
        // Where the voice after is the quieter, the edges of the stretch (the
        // ramps) may lie less deep under it: the dip is what lies under both.
        const float under_both = std::min(ceiling, voice_after - kDipDb);
        int first = k;
        int last = end;
        while (first < last && frames[size_t(first)].level_db > under_both) {
            ++first;
        }
        while (last > first && frames[size_t(last - 1)].level_db > under_both) {
            --last;
        }
        for (int j = first; j < last; ++j) {
            frames[size_t(j)].dip = true;
        }
        k = end + 1;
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

// How alike the window is to itself `lag` samples on: 1 for a true period.
double Similarity(const float* window, int length, int lag) {
    double cross = 0;
    double head = 0;
    double tail = 0;
    for (int i = 0; i + lag < length; ++i) {
        cross += double(window[i]) * window[i + lag];
        head += double(window[i]) * window[i];
        tail += double(window[i + lag]) * window[i + lag];
    }
    return head > 0 && tail > 0 ? cross / std::sqrt(head * tail) : 0;
}

// The best similarity at a lag of about `period` samples (periods are fractional).
double SimilarityNear(const float* window, int length, double period) {
    const int lag = int(std::lround(period));
    double best = -1;
    for (int l = std::max(1, lag - 1); l <= lag + 1 && l < length / 2; ++l) {
        best = std::max(best, Similarity(window, length, l));
    }
    return best;
}

// In a hall the note before rings on under the next: YIN then finds the long
// period the two notes share, which the voice repeats after at two of its
// fractions (a fourth and a fifth for a major third) nearly as well. The
// louder of them is the note. A single voice repeats after a third of its
// period or less at most about 0.6 as well as after the period.
int ChordDivisor(const float* window, int length, double period, double own) {
    int best = 0;
    double best_similarity = own * kChordShare;
    for (int divisor = 3; divisor <= kLargestChordDivisor; ++divisor) {
        const double shorter = period / divisor;
        if (shorter < VoiceTranscriber::kSampleRate / 1600.0) {
            break;
        }
        const double similarity = SimilarityNear(window, length, shorter);
        if (similarity >= best_similarity) {
            best = divisor;
            best_similarity = similarity;
        }
    }
    return best;
}

// YIN's pitch, the note of a chord YIN took as one (ChordDivisor), or YIN's
// double, triple or quadruple when the voice repeats after that shorter period
// nearly as well: within kOctaveSlack of how well it repeats after YIN's own.
// Noise and a hall lower both alike, hence the ratio.
float CheckOctave(const float* window, int length, float hz) {
    const double period = VoiceTranscriber::kSampleRate / double(hz);
    const double own = SimilarityNear(window, length, period);
    if (own <= 0) {
        return hz;
    }
    if (const int divisor = ChordDivisor(window, length, period, own); divisor > 0) {
        return hz * float(divisor);
    }
    for (int divisor = kLargestDivisor; divisor > 1; --divisor) {
        const double shorter = period / divisor;
        if (shorter >= VoiceTranscriber::kSampleRate / 1600.0 &&
            SimilarityNear(window, length, shorter) >= own * (1 - kOctaveSlack)) {
            return hz * float(divisor);
        }
    }
    return hz;
}

float Key(float hz) { return 69.0f + 12.0f * std::log2(hz / 440.0f); }

// A frame far from the keys on both sides of it but an octave or two from
// either's slipped (as the first frames of a note over the ringing one before
// it do): it goes to that key.
void AgreeWithNeighbours(std::vector<Frame>& frames) {
    const int count = int(frames.size());
    std::vector<float> keys(frames.size());
    for (int k = 0; k < count; ++k) {
        keys[size_t(k)] = frames[size_t(k)].key;
    }
    const auto side = [&](int k, int step) {
        std::vector<float> near;
        for (int j = k + step; j >= 0 && j < count && std::abs(j - k) <= kOctaveNeighbours; j += step) {
            if (frames[size_t(j)].voiced) {
                near.push_back(keys[size_t(j)]);
            }
        }
        return near.size() * 2 >= size_t(kOctaveNeighbours) ? Median(near) : -1000.0f;
    };
    for (int k = 0; k < count; ++k) {
        Frame& frame = frames[size_t(k)];
        if (!frame.voiced) {
            continue;
        }
        const float before = side(k, -1);
        const float after = side(k, 1);
        const auto distance = [before, after](float key) {
            return std::min(std::abs(key - before), std::abs(key - after));
        };
        if (distance(keys[size_t(k)]) <= 1.0f) {
            continue;
        }
        for (const int octaves : {-2, -1, 1, 2}) {
            const float key = keys[size_t(k)] + 12.0f * float(octaves);
            if (distance(key) < 1.0f) {
                frame.key = key;
                frame.hz = 440.0f * std::pow(2.0f, (frame.key - 69.0f) / 12.0f);
                break;
            }
        }
    }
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
        float hz = pitch_out->data[0];
        frame.voiced = frame.loud && hz > 50 && hz < 1600 && aubio_pitch_get_confidence(pitch.get()) >= kMinConfidence;
        const long window_end = long(hop + 1) * VoiceTranscriber::kHop;
        if (frame.voiced && window_end >= kWindow && size_t(window_end) <= samples.size()) {
            hz = CheckOctave(samples.data() + (window_end - kWindow), kWindow, hz);
        }
        if (frame.voiced) {
            frame.hz = hz;
            frame.key = Key(hz);
        }
    }
    AgreeWithNeighbours(frames);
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

// Where in `keys` the voice first holds one key (kHeldFrames within
// kHeldSemitones, sliding no faster than kHeldSlope); -1 where it never does.
int HeldFrom(const std::vector<float>& keys) {
    constexpr double kMiddle = (kHeldFrames - 1) / 2.0;
    double spread = 0;  // of the frames' places around their middle
    for (int i = 0; i < kHeldFrames; ++i) {
        spread += (i - kMiddle) * (i - kMiddle);
    }
    for (size_t from = 0; from + kHeldFrames <= keys.size(); ++from) {
        const auto first = keys.begin() + std::ptrdiff_t(from);
        const auto [low, high] = std::minmax_element(first, first + kHeldFrames);
        if (*high - *low > kHeldSemitones) {
            continue;
        }
        double slope = 0;
        for (int i = 0; i < kHeldFrames; ++i) {
            slope += (i - kMiddle) * first[i];
        }
        if (std::abs(slope / spread) <= kHeldSlope) {
            return int(from);
        }
    }
    return -1;
}

// Keeps the runs that hold a key: the others are glides, speech or scraps.
// A glide out of a note belongs to that note; a note the pitch glides into
// starts where the voice arrives within its key, unless it began after a
// break, where a short glide (the voice finding its pitch in the consonant)
// leads the note in.
// Whether a short run is the start of the run right after it: the voice
// finding its pitch in the consonant (a glide begun after a break), or the
// note's first frames an octave off while the note before rings on.
bool LeadsInto(const Run& run, int held, const Run& next) {
    if (run.end != next.start || run.end - run.start >= kLongestGlide || next.keys.empty() || run.keys.empty()) {
        return false;
    }
    if (held < 0) {
        const auto [low, high] = std::minmax_element(run.keys.begin(), run.keys.end());
        return run.articulated && *high - *low >= kGlideSemitones;
    }
    const float octaves = std::abs(Median(run.keys) - Median(next.keys)) / 12.0f;
    return std::abs(octaves - std::round(octaves)) * 12.0f < 1.0f && octaves > 0.5f;
}

// Keeps the runs that hold a key: the others are glides, speech or scraps.
// A glide out of a note belongs to that note; a note the pitch glides into
// starts where the voice arrives within its key, unless it began after a
// break, where what leads into it (LeadsInto) starts it.
std::vector<Run> KeepHeldRuns(const std::vector<Run>& runs, const std::vector<Frame>& frames) {
    std::vector<Run> kept;
    const Run* lead_in = nullptr;  // the run just before, when it leads into this one
    for (size_t i = 0; i < runs.size(); ++i) {
        Run run = runs[i];
        const int held = HeldFrom(run.keys);
        const bool after_note = !kept.empty() && kept.back().end == run.start;
        const Run* led_in = lead_in;
        lead_in = nullptr;
        if (i + 1 < runs.size() && LeadsInto(run, held, runs[i + 1])) {
            lead_in = led_in != nullptr ? led_in : &runs[i];
            continue;
        }
        if (held < 0) {
            if (after_note && !run.articulated) {
                kept.back().end = run.end;
            }
            continue;
        }
        if (led_in != nullptr) {
            run.start = led_in->start;
            run.articulated = led_in->articulated;
        } else if (!run.articulated) {
            const float key = Median(std::vector<float>(run.keys.begin() + held, run.keys.end()));
            int start = run.start;
            while (start < run.end &&
                   !(frames[size_t(start)].voiced && std::abs(frames[size_t(start)].key - key) <= kArrivedSemitones)) {
                ++start;
            }
            if (start > run.start) {
                run.keys.clear();
                for (int k = start; k < run.end; ++k) {
                    if (frames[size_t(k)].voiced) {
                        run.keys.push_back(frames[size_t(k)].key);
                    }
                }
                if (after_note) {
                    kept.back().end = start;
                }
                run.start = start;
            }
        }
        kept.push_back(run);
    }
    return kept;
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
        if (frame.dip) {
            // The voice breaks: this note ends here, voiced or not, and the next
            // starts after the dip.
            if (open) {
                close(k);
            }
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
    return KeepHeldRuns(runs, frames);
}

int SnapToGrid(int frame) {
    const double ticks = double(frame) * VoiceTranscriber::kTicksPerSecond / 100.0;
    return int(std::lround(ticks / VoiceTranscriber::kGridTicks)) * VoiceTranscriber::kGridTicks;
}


std::vector<float> PitchOf(const std::vector<Frame>& frames) {
    std::vector<float> pitch;
    pitch.reserve(frames.size());
    for (const Frame& frame : frames) {
        pitch.push_back(frame.hz);
    }
    return pitch;
}

}  // namespace

std::vector<float> VoiceTranscriber::Pitch(const std::vector<float>& samples) {
    return PitchOf(AnalyseFrames(WithoutOffset(samples)));
}

Transcription VoiceTranscriber::Transcribe(const std::vector<float>& take) {
    const std::vector<Frame> frames = AnalyseFrames(WithoutOffset(take));
    Transcription result;
    result.pitch_hz = PitchOf(frames);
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
