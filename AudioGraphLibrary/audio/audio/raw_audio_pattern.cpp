/*
 * Turns an audio file into a playable pattern: a decoded copy, an optional pitch-shifted copy made
 * from it, and the ranges that say which part is content and which part sounds. Decode and Shift
 * build the copies, and PublishLocked then makes the new set current in one place. The mutex
 * guards `edit`, the set that later changes start from, and stays held while SetPitch or
 * setSampleRate builds new copies. Decode also records the channel count that Shift and
 * GetWaveData rely on, so it has to run before them.
 */
#include "audio/audio/raw_audio_pattern.h"

#include "media/codec/ffmpeg_audio_decoder.h"

#include <glog/logging.h>
#include <soundtouch/SoundTouch.h>

#include <cmath>
#include <limits>

namespace audio {

namespace {

// Pitches closer to zero than this count as unshifted, and two pitches closer together than this
// count as equal.
constexpr float kPitchEpsilon = std::numeric_limits<float>::epsilon();
// SoundTouch is fed chunks of this many interleaved values.
constexpr int kShiftChunkValues = 6720;

}  // namespace

// The pitch is tested as well as the pointer, because going back to pitch 0 leaves the old shifted
// copy in the set. With a pitch but no shifted copy the source is used.
const CachedAudio* RawAudioPattern::Audio::current() const {
    return std::fabs(pitch) >= kPitchEpsilon && pitched ? pitched.get() : source.get();
}

// Negative play times or a failed decode leave the pattern without audio, and currentAudio then
// returns null.
RawAudioPattern::RawAudioPattern(double real_start, double real_end, double play_start, double play_end,
                                 std::string file_path, int sample_rate)
    : sampleRate(sample_rate), path(std::move(file_path)) {
    // The end times are not used: the windows take the file's length (below).
    (void)real_end;
    if (play_start < 0 || play_end < 0) {
        LOG(ERROR) << "negative parameters";
        return;
    }
    const int32_t content_start = static_cast<int32_t>(std::ceil(sample_rate * real_start));
    const int32_t sound_start = static_cast<int32_t>(std::ceil(sample_rate * play_start));
    // Both ranges start out empty, so a failed decode leaves them at length zero.
    realRange.Set(content_start, content_start);
    playRange.Set(sound_start, sound_start);

    std::shared_ptr<const CachedAudio> source = Decode(sample_rate, -1);
    if (!source) {
        return;
    }
    // The file's own length, whatever the end times say; setRange trims it next.
    const int32_t frames = source->frames() - 1;
    // Decode adds one zero frame, which is not counted as content: a file of 44100 frames gives a
    // copy of 44101 and ranges of 44100.
    realRange.SetEnd(content_start + frames);
    playRange.SetEnd(sound_start + frames);
    std::lock_guard<std::mutex> lock(mutex);
    PublishLocked({std::move(source), nullptr, 0.0f});
}

// A negative `frames` takes the whole file; otherwise the copy has the length asked for, cut or
// padded with zeros, plus the one extra frame. Asking for 1200 frames of a 1000-frame file gives
// 1201, with silence from frame 1000 on.
std::shared_ptr<const CachedAudio> RawAudioPattern::Decode(int rate, int64_t frames) {
    std::unique_ptr<FileDataSource> decoded(DecodeAudioFile(path, rate));
    if (!decoded || decoded->getSize() <= 0 || decoded->getData() == nullptr) {
        LOG(ERROR) << "Decode failed, path " << path;
        return nullptr;
    }
    channels = std::max(decoded->getFormat().channels, 1);
    // getSize counts single values, not frames, so 2000 values in stereo are 1000 frames.
    const int64_t file_frames = decoded->getSize() / channels;
    if (frames < 0) {
        frames = file_frames;
    }
    const float* data = decoded->getData();
    const int64_t copied = std::min(frames, file_frames);
    const int taken = channels;
    // One zero frame after the end. Files of more than two channels are not
    // taken: the pattern stays silent.
    return CachedAudio::Build(static_cast<int>(frames + 1), [&](int channel, int from, int count, float* out) {
        // Zeroed first, because the loop below stops at the file's end and does not run at all for
        // a chunk that lies past it.
        std::fill_n(out, count, 0.0f);
        if (taken > 2) {
            return;
        }
        // Mono gives its one value to both sides; in stereo, frame 5 of the right side is
        // data[11].
        const int side = taken == 1 ? 0 : channel;
        const int64_t end = std::min<int64_t>(from + count, copied);
        for (int64_t i = from; i < end; ++i) {
            out[i - from] = data[i * taken + side];
        }
    });
}

// The caller holds the mutex. `next` is moved away by the last line, so the copy into `edit` and
// the choice for `playing` have to come before it.
void RawAudioPattern::PublishLocked(Audio next) {
    edit = next;
    std::atomic_store(&playing, next.current() == next.pitched.get() ? next.pitched : next.source);
    audio.Publish(std::make_unique<Audio>(std::move(next)));
}

// Returns a copy exactly as long as the source. Output beyond that length is dropped, and if less
// comes out the cleared buffer leaves silence at the end.
std::shared_ptr<const CachedAudio> RawAudioPattern::Shift(const CachedAudio& source, float semitones,
                                                          int rate) const {
    auto shifted = std::make_unique<Buffer>(2, source.frames());
    shifted->clear();
    if (channels != 1 && channels != 2) {
        return CachedAudio::FromBuffer(std::move(shifted));
    }
    soundtouch::SoundTouch processor;
    processor.setSampleRate(static_cast<unsigned>(rate));
    processor.setChannels(static_cast<unsigned>(channels));
    // Tempo and rate changes are percentages, so zero leaves the duration alone and only the pitch
    // moves.
    processor.setTempoChange(0);
    processor.setPitchSemiTones(static_cast<double>(semitones));
    processor.setRateChange(0);

    // In frames: 1680 for stereo and 3360 for mono, so scratch holds 3360 values either way.
    const int chunk = kShiftChunkValues / channels / 2;
    std::vector<float> scratch(static_cast<size_t>(chunk * channels));
    // Read from the file a chunk at a time, so the shift does not pull the
    // whole source into the program's memory through the mapping.
    std::vector<float> sides[2] = {std::vector<float>(static_cast<size_t>(chunk)),
                                   std::vector<float>(static_cast<size_t>(chunk))};
    const int total = source.frames();
    int written = 0;
    // Drains the processor until it has nothing ready. It overwrites scratch, so it may run only
    // after putSamples has taken the input from there.
    auto receive = [&] {
        for (;;) {
            const int got = static_cast<int>(processor.receiveSamples(scratch.data(), static_cast<unsigned>(chunk)));
            if (got == 0) {
                return;
            }
            for (int i = 0; i < got && written < total; ++i, ++written) {
                const float left = scratch[static_cast<size_t>(i * channels)];
                const float right = channels == 2 ? scratch[static_cast<size_t>(i * 2 + 1)] : left;
                shifted->setSample(0, written, left);
                shifted->setSample(1, written, right);
            }
        }
    };
    for (int frame = 0; frame < total; frame += chunk) {
        const int count = std::min(chunk, total - frame);
        for (int c = 0; c < channels; ++c) {
            source.Read(c, frame, count, sides[c].data());
        }
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                scratch[static_cast<size_t>(i * channels + c)] = sides[c][static_cast<size_t>(i)];
            }
        }
        processor.putSamples(scratch.data(), static_cast<unsigned>(count));
        receive();
    }
    // The processor holds back samples while it waits for more input; flush pushes the last of
    // them out, and without it the end of the sound would be missing.
    processor.flush();
    receive();
    return CachedAudio::FromBuffer(std::move(shifted));
}

// The shift starts from the unshifted source, so the value is absolute: 3 and then 5 semitones
// give 5, not 8.
void RawAudioPattern::SetPitch(float semitones) {
    LOG(INFO) << "audio::RawAudioPattern::SetPitch " << semitones;
    std::lock_guard<std::mutex> lock(mutex);
    if (!edit.source || edit.source->frames() == 0) {
        return;
    }
    if (std::fabs(semitones - edit.pitch) < kPitchEpsilon) {
        return;
    }
    Audio next = edit;
    next.pitch = semitones;
    if (std::fabs(semitones) >= kPitchEpsilon) {
        next.pitched = Shift(*edit.source, semitones, getSampleRate());
    }
    PublishLocked(std::move(next));
}

// The present content length is the upper limit, so a range once shortened cannot be widened again
// here. At rate 44100 with 441000 frames held, asking for seconds 2 to 15 gives 88200 to 529200,
// not 661500.
bool RawAudioPattern::setRange(double real_start, double real_end, double play_start, double play_end) {
    const int rate = getSampleRate();
    const int32_t length = realRange.Length();
    LOG(INFO) << "audio::RawAudioPattern::setRange" << "realStart " << real_start << ", realEnd " << real_end
              << ", playStart " << play_start << ", playEnd " << play_end << ", realLength " << length;
    const int32_t rs = static_cast<int32_t>(rate * real_start);
    const int32_t re = static_cast<int32_t>(rate * real_end);
    // The content never grows beyond what it holds.
    realRange.Set(rs, re - rs > length ? rs + length : re);
    // The sounding part may not run past the content's end, nor start after its own end.
    const int32_t pe = std::min(realRange.End(), static_cast<int32_t>(rate * play_end));
    const int32_t ps = static_cast<int32_t>(rate * play_start);
    playRange.SetEnd(pe);
    playRange.SetStart(std::min(ps, pe));
    return true;
}

void RawAudioPattern::setSampleRate(int new_rate) {
    std::lock_guard<std::mutex> lock(mutex);
    const int old_rate = getSampleRate();
    realRange.Rescale(new_rate, old_rate);
    playRange.Rescale(new_rate, old_rate);
    Audio next;
    // Decodes the file again instead of resampling the old copy. The length comes from realRange,
    // so the rescaling above must be done first.
    next.source = Decode(new_rate, realRange.Length());
    next.pitch = edit.pitch;
    // The shifted copy is rebuilt at the new rate too, so it never plays at the old one.
    if (next.source && std::fabs(next.pitch) >= kPitchEpsilon) {
        next.pitched = Shift(*next.source, next.pitch, new_rate);
    }
    sampleRate.store(new_rate, std::memory_order_relaxed);
    PublishLocked(std::move(next));
}

// The returned pointer shares ownership, so the copy outlives a later change of pitch or rate for
// as long as the caller holds it.
std::shared_ptr<const CachedAudio> RawAudioPattern::currentAudio() {
    std::lock_guard<std::mutex> lock(mutex);
    const CachedAudio* current = edit.current();
    return current == edit.pitched.get() ? edit.pitched : edit.source;
}

std::shared_ptr<const RawAudioPattern::Buffer> RawAudioPattern::currentBuffer() {
    std::shared_ptr<const CachedAudio> audio = currentAudio();
    if (!audio) {
        return nullptr;
    }
    const Buffer* buffer = &audio->buffer();
    // Points at the buffer but shares ownership of the whole CachedAudio, so the mapping behind
    // the samples stays. The address is taken beforehand because the move empties `audio`.
    return {std::move(audio), buffer};
}

float RawAudioPattern::getPitch() {
    std::lock_guard<std::mutex> lock(mutex);
    return edit.pitch;
}

// The three outputs are set even when null is returned, with a duration of 0. Otherwise the
// duration includes the extra zero frame.
std::shared_ptr<const CachedAudio> RawAudioPattern::GetWaveData(double& duration, int& sample_rate,
                                                                int& wave_channels) {
    std::shared_ptr<const CachedAudio> audio = currentAudio();
    sample_rate = getSampleRate();
    wave_channels = channels == 2 ? 2 : 1;
    duration = audio ? static_cast<double>(audio->frames()) / sample_rate : 0.0;
    return audio;
}

// The lower bound of 1 keeps a rate of zero from dividing by zero.
double RawAudioPattern::realDuration() const {
    return static_cast<double>(realRange.Length()) / std::max(getSampleRate(), 1);
}

}  // namespace audio
