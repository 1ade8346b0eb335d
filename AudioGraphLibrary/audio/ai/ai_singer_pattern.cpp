/*
 * Mixes fragments into a mono signal, scales it by a volume curve and adds it to both output
 * channels. Editing calls change the fragment list or the curve under its own mutex and then
 * publish a full copy, while process works from copies acquired once per block and takes neither
 * mutex. A block is cut into chunks, clipped to the play range, mixed in positions relative to the
 * content start, and multiplied by the curve where the gain is not 1. The scratch buffers are
 * shared by successive calls of process, so two threads must not run it on one pattern at once.
 */
#include "audio/ai/ai_singer_pattern.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// Curve points per second: one gain per 10 ms.
constexpr int kCurveRate = 100;

// Rounds to the nearest point, so 1.234 s gives 123 points; a negative length gives none instead
// of wrapping to a huge size_t.
size_t CurvePoints(double seconds) { return static_cast<size_t>(std::max(0.0, std::round(seconds * kCurveRate))); }

}  // namespace

// The windows are set in the body because ToSamples reads sampleRate, which is declared after them
// and so initialised later than they are. Publishing the all-ones curve gives process a curve
// before the first edit.
AISingerPattern::AISingerPattern(double real_start, double real_end, double play_start, double play_end,
                                 int sample_rate)
    : mixBuffer(kChunk, 0.0f),
      crossfadeBuffer(kChunk, 0.0f),
      stageBuffer(kChunk, 0.0f),
      sampleRate(sample_rate),
      volumeCurve(CurvePoints(real_end - real_start), 1.0f) {
    realRange.Set(ToSamples(real_start), ToSamples(real_end));
    playRange.Set(ToSamples(play_start), ToSamples(play_end));
    playingCurve.Publish(std::make_unique<Curve>(volumeCurve));
}

// Truncates towards zero: 0.99999 s at 44100 is 44099.559 and becomes 44099.
int32_t AISingerPattern::ToSamples(double seconds) const {
    return static_cast<int32_t>(getSampleRate() * seconds);
}

// The caller must hold fragmentsMutex. Only the pointers are copied, so a fragment removed from
// the list stays alive as long as a published list still refers to it.
void AISingerPattern::PublishFragments() { playingFragments.Publish(std::make_unique<FragmentList>(fragments)); }

int64_t AISingerPattern::addFragment(std::shared_ptr<Fragment> fragment) {
    // Taken before the insert below, which moves the pointer out of the parameter.
    const int64_t id = static_cast<int64_t>(reinterpret_cast<intptr_t>(fragment.get()));
    std::lock_guard<std::mutex> lock(fragmentsMutex);
    // Keeps the list sorted by start, with a newcomer behind those that start at the same sample:
    // 100 added to 0, 100, 200 lands between 100 and 200. The fragment must not be null, as its
    // start is read here.
    const auto place = std::upper_bound(fragments.begin(), fragments.end(), fragment->start,
                                        [](int32_t start, const auto& other) { return start < other->start; });
    fragments.insert(place, std::move(fragment));
    PublishFragments();
    return id;
}

// The id is only compared with the addresses held and never dereferenced, so a stale one is
// harmless to look up. The scan does not stop at the first match, so a fragment added twice loses
// both entries. With no match nothing is published.
bool AISingerPattern::removeFragment(int64_t id) {
    std::lock_guard<std::mutex> lock(fragmentsMutex);
    bool removed = false;
    for (auto it = fragments.begin(); it != fragments.end();) {
        if (static_cast<int64_t>(reinterpret_cast<intptr_t>(it->get())) == id) {
            LOG(INFO) << "Remove fragment " << id << ": " << "(" << (*it)->start << ", " << (*it)->end << ")";
            it = fragments.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed) {
        LOG(INFO) << "Remove fragment " << id << " error";
        return false;
    }
    PublishFragments();
    return true;
}

void AISingerPattern::clearFragments() {
    std::lock_guard<std::mutex> lock(fragmentsMutex);
    fragments.clear();
    PublishFragments();
}

bool AISingerPattern::setRange(double real_start, double real_end, double play_start, double play_end) {
    const int32_t rs = ToSamples(real_start);
    const int32_t re = ToSamples(real_end);
    const int32_t ps = ToSamples(play_start);
    const int32_t pe = ToSamples(play_end);
    // Equal lengths in samples mean a move, and an end before its start counts as length 0. The
    // real start passed in then only helps to recognise the move. With real 0..1000 and play
    // 200..800, a request for real 499..1499 and play 700..1300 shifts both by 500, so real
    // becomes 500..1500 and a one-sample truncation cannot change the offset between the windows.
    if (std::max(rs, re) - rs == realRange.Length() && std::max(ps, pe) - ps == playRange.Length()) {
        // A move: both windows shift by the play start's difference, keeping their offset.
        const int32_t shift = ps - playRange.Start();
        const int32_t content_start = realRange.Start() + shift;
        const int32_t content_end = realRange.End() + shift;
        const int32_t play_end_moved = playRange.End() + shift;
        playRange.Set(ps, std::max(ps, play_end_moved));
        realRange.Set(content_start, std::max(content_start, content_end));
    } else {
        realRange.Set(rs, re);
        playRange.Set(ps, pe);
    }
    return true;
}

void AISingerPattern::setPlayRange(double start, double end) {
    // The end goes first because the start is limited by it: with the end at 2000, a requested
    // start of 3000 becomes 2000 and the range is empty, not inverted.
    playRange.SetEnd(ToSamples(end));
    playRange.SetStart(std::min(ToSamples(start), playRange.End()));
}

void AISingerPattern::setRealRange(double start, double end) { realRange.Set(ToSamples(start), ToSamples(end)); }

// Works out one shift in samples from the play start and applies it to both windows, so converting
// each time separately cannot alter their offset by a sample.
void AISingerPattern::moveTo(double play_start) {
    const int32_t shift = ToSamples(play_start) - playRange.Start();
    const int32_t ps = playRange.Start() + shift;
    const int32_t rs = realRange.Start() + shift;
    playRange.Set(ps, std::max(ps, playRange.End() + shift));
    realRange.Set(rs, std::max(rs, realRange.End() + shift));
}

void AISingerPattern::setSampleRate(int new_rate) {
    // The old rate is needed for both conversions, so it is read before the new one is stored. The
    // curve needs no conversion because its points are spaced in time, not in samples.
    const int old_rate = getSampleRate();
    realRange.Rescale(new_rate, old_rate);
    playRange.Rescale(new_rate, old_rate);
    sampleRate.store(new_rate, std::memory_order_relaxed);
}

size_t AISingerPattern::volumeCurveSize() {
    std::lock_guard<std::mutex> lock(curveMutex);
    return volumeCurve.size();
}

void AISingerPattern::SetVolumeCurve(int index, const std::vector<float>& values) {
    std::lock_guard<std::mutex> lock(curveMutex);
    LOG(INFO) << "audio::AISingerPattern::SetVolumeCurve" << ", index " << index << ", volume curve size "
              << volumeCurve.size();
    // A pattern lengthened since it was made has curve points past its first length.
    const size_t content_points =
        CurvePoints(static_cast<double>(realRange.Length()) / std::max(getSampleRate(), 1));
    // Growing comes before the index check so that an index in the lengthened part is accepted.
    // The new points are 1, and the curve is not shortened here when the content shrinks.
    if (content_points > volumeCurve.size()) {
        volumeCurve.resize(content_points, 1.0f);
    }
    const int size = static_cast<int>(volumeCurve.size());
    // A rejected call publishes nothing, so playback keeps its curve even if volumeCurve has just
    // grown.
    if (size == 0 || index < 0 || index >= size) {
        LOG(WARNING) << "audio::AISingerPattern::SetVolumeCurve" << " error: index " << index << ", size " << size;
        return;
    }
    // Values that would run past the end are dropped: with 500 points, 20 values at index 490
    // store only the first 10.
    const size_t count = std::min(values.size(), static_cast<size_t>(size - index));
    std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count), volumeCurve.begin() + index);
    playingCurve.Publish(std::make_unique<Curve>(volumeCurve));
}

// Interpolates linearly between the points on either side. At 0.125 s the position is 12.5, so
// points 12 and 13 are read; gains of 1 and 0.5 there give 0.005 * 100 * -0.5 + 1 = 0.75. Outside
// the curve both indices clamp to the same point, the difference is zero, and the first or last
// gain holds.
float AISingerPattern::CurveGain(const Curve& curve, double seconds) {
    if (curve.empty()) {
        return 1.0f;
    }
    const double last = static_cast<double>(curve.size() - 1);
    const double point = kCurveRate * seconds;
    const double lo = std::clamp(std::floor(point), 0.0, last);
    const double hi = std::clamp(std::ceil(point), 0.0, last);
    const float low = curve[static_cast<size_t>(lo)];
    const float high = curve[static_cast<size_t>(hi)];
    return static_cast<float>((seconds - lo / kCurveRate) * kCurveRate * (high - low) + low);
}

// The comparison with 1 is exact on purpose: between two points of 1 the interpolation adds zero,
// so leaving the multiplication out gives the same samples. For 0.125 s to 0.205 s it checks
// points 11 to 22, both included.
bool AISingerPattern::UnitGainBetween(const Curve& curve, double from_seconds, double to_seconds) {
    if (curve.empty()) {
        return true;
    }
    // One point more on each side than CurveGain's floor and ceiling can reach.
    const double last = static_cast<double>(curve.size() - 1);
    const auto first = static_cast<size_t>(std::clamp(std::floor(kCurveRate * from_seconds) - 1.0, 0.0, last));
    const auto end = static_cast<size_t>(std::clamp(std::ceil(kCurveRate * to_seconds) + 1.0, 0.0, last));
    return std::all_of(curve.begin() + static_cast<std::ptrdiff_t>(first),
                       curve.begin() + static_cast<std::ptrdiff_t>(end) + 1, [](float gain) { return gain == 1.0f; });
}

void AISingerPattern::process(int start, int count, float* left, float* right) {
    // Lists and windows are read once, before the loop, so that all chunks of the block use the
    // same values.
    const FragmentList& list = playingFragments.Acquire();
    const Curve& curve = playingCurve.Acquire();
    const int32_t play_start = playRange.Start();
    const int32_t play_end = playRange.End();
    const int32_t content_start = realRange.Start();
    const int32_t content_end = realRange.End();
    const double rate = std::max(getSampleRate(), 1);

    // The scratch buffers hold kChunk samples, so a block of 10000 is rendered as 4096, 4096 and
    // 1808.
    for (int offset = 0; offset < count; offset += kChunk) {
        const int chunk_start = start + offset;
        const int chunk_end = chunk_start + std::min(kChunk, count - offset);
        const int part_start = std::max(chunk_start, play_start);
        const int part_end = std::min(chunk_end, play_end);
        if (part_end <= part_start) {
            continue;
        }
        const int length = part_end - part_start;
        // Fragments count from the content start, so the timeline position is converted here; it
        // is negative where the play range begins before the content.
        mixFragments(list, mixBuffer.data(), part_start - content_start, length);
        // Per sample the gain costs more than the rest of the track's work.
        const bool unit_gain =
            UnitGainBetween(curve, (part_start - content_start) / rate, (part_end - content_start) / rate);
        for (int i = 0; i < length; ++i) {
            const int j = part_start + i;
            float value = mixBuffer[static_cast<size_t>(i)];
            // The curve covers the content only; samples at or after content_end pass without it.
            if (j < content_end && !unit_gain) {
                value *= CurveGain(curve, (j - content_start) / rate);
            }
            // Adds rather than assigns, which keeps what the caller's buffers already hold.
            left[j - start] += value;
            right[j - start] += value;
        }
    }
}

void AISingerPattern::mixFragments(const FragmentList& list, float* out, int pos, int count) {
    // Cleared first, so that the early returns below leave silence.
    std::fill(out, out + count, 0.0f);
    const int end = pos + count;

    // Only fragments that overlap the range count; one that merely touches an edge
    // has nothing to add and must not count towards the limit of two.
    const Fragment* met[2] = {nullptr, nullptr};
    int found = 0;
    for (const auto& fragment : list) {
        // Ends are exclusive: for positions 0 to 4095, a fragment that starts at 4096 gives 4096 <
        // 4096 and is not counted.
        if (std::max(pos, fragment->start) < std::min(fragment->end, end)) {
            if (found == 2) {
                overlapCount.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            met[found++] = fragment.get();
        }
    }
    if (found == 0) {
        return;
    }

    float* crossfade = crossfadeBuffer.data();
    float* stage = stageBuffer.data();
    std::fill(crossfade, crossfade + count, 0.0f);
    // Set once a fade region meets this range; the sum in crossfade then replaces what the loop
    // copied to out.
    bool used = false;
    for (int f = 0; f < found; ++f) {
        const Fragment& fragment = *met[f];
        const int32_t in_start = fragment.fadeInStart;
        const int32_t in_end = fragment.fadeInEnd;
        const int32_t out_start = fragment.fadeOutStart;
        const int32_t out_end = fragment.fadeOutEnd;
        const bool fade_in = in_start > 0 || in_end > 0;
        const bool fade_out = out_start > 0 || out_end > 0;
        // The whole range lies before the fade-in begins or after the fade-out is over, so the
        // fragment is silent here.
        if ((fade_in && in_start > 0 && in_start >= end) || (out_end > 0 && pos >= out_end)) {
            continue;
        }

        std::fill(stage, stage + count, 0.0f);
        if (fragment.samples != nullptr) {
            const int from = std::max(pos, fragment.start);
            const int to = std::min(fragment.end, end);
            // Clipping to start and end keeps the sample index between 0 and sampleCount - 1; the
            // rest of stage stays zero.
            for (int x = from; x < to; ++x) {
                stage[x - pos] = fragment.sample(x - fragment.start);
            }
        }

        if (fade_in && std::max(pos, in_start) <= std::min(in_end, end)) {
            for (int i = 0; i < count; ++i) {
                const int x = pos + i;
                if (x <= in_start) {
                    continue;
                }
                if (x < in_end) {
                    // The gain is the fourth root of the ratio and rises fast: a sixteenth of the
                    // way in, it is already 0.5. A region of zero length never gets here, since x
                    // would have to be both above in_start and below in_end, so the division is by
                    // a positive number.
                    const float ratio = static_cast<float>(x - in_start) / static_cast<float>(in_end - in_start);
                    crossfade[i] += std::sqrt(std::sqrt(ratio)) * stage[i];
                } else {
                    crossfade[i] += stage[i];
                }
            }
            used = true;
        }
        if (fade_out && std::max(pos, out_start) <= std::min(out_end, end)) {
            for (int i = 0; i < count; ++i) {
                const int x = pos + i;
                if (x <= out_start) {
                    crossfade[i] += stage[i];
                } else if (x < out_end) {
                    // The gain is the fourth power of what is left and drops fast: halfway
                    // through, it is 0.0625. Samples from out_end on add nothing, and as with the
                    // fade-in the divisor is positive.
                    const float ratio = static_cast<float>(out_end - x) / static_cast<float>(out_end - out_start);
                    crossfade[i] = static_cast<float>(crossfade[i] + std::pow(static_cast<double>(ratio), 4.0) *
                                                                         stage[i]);
                }
            }
            used = true;
        }
        std::copy(stage, stage + count, out);
    }
    if (used) {
        std::copy(crossfade, crossfade + count, out);
    }
}

}  // namespace audio
