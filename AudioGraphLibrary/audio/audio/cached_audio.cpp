/*
 * Puts decoded stereo sound into an unlinked temporary file, or into memory when that fails, and
 * answers questions about its samples and their extremes. Build pulls the samples from the
 * caller's fill function chunk by chunk, and BuildLevels sums up each chunk while it is still at
 * hand, so the file is not read back for it. The channels lie one after the other, frame f of
 * channel c at byte (c * frames + f) * 4, and the file offsets here rest on that layout.
 * ExtremesOf later descends from the coarsest blocks to the finest and ends in Read where no block
 * fits.
 */
#include "audio/audio/cached_audio.h"

#include "audio/engine_hooks.h"

#include <glog/logging.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace audio {

namespace {

// Frames written at a time: a multiple of the largest block, so every block
// but the file's last lies inside one chunk.
constexpr int kChunkFrames = 1 << 16;

// Extremes start at lo 1 and hi -1 and only widen from there, so merging an untouched one changes
// nothing.
void Widen(CachedAudio::Extremes& into, const CachedAudio::Extremes& with) {
    into.lo = std::min(into.lo, with.lo);
    into.hi = std::max(into.hi, with.hi);
}

// An unlinked file in the temporary folder: nothing is left behind, whatever
// way the program ends.
int OpenUnlinkedFile() {
    // The error_code form reports a missing folder instead of throwing; -1 from here makes Build
    // hold the copy in memory.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        return -1;
    }
    // mkstemp writes the final name over the six X's in this string, and unlink then needs that
    // name.
    std::string name = (folder / "quorvel-audio-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
        unlink(name.c_str());
    }
    return fd;
}

// Writes at a given offset, so the file position plays no part. pwrite may take fewer bytes than
// asked, hence the loop; a call interrupted by a signal is repeated, and other failures, such as a
// full disk, end in false.
bool WriteAll(int fd, const float* data, size_t count, off_t offset) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    size_t left = count * sizeof(float);
    while (left > 0) {
        const ssize_t written = pwrite(fd, bytes, left, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        left -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

}  // namespace

// Makes at most two passes: one through the file and, if a write or the mapping fails, a second in
// memory. fill may therefore be asked for the same samples twice and has to give them again from
// the start. It serves channel 0 to its end before channel 1.
std::shared_ptr<const CachedAudio> CachedAudio::Build(int frames, const Fill& fill) {
    std::shared_ptr<CachedAudio> cached(new CachedAudio());
    frames = std::max(frames, 0);
    // An empty copy gets no file, since mmap refuses a length of zero; it takes the memory branch.
    cached->fd = frames > 0 ? OpenUnlinkedFile() : -1;
    std::vector<float> chunk(static_cast<size_t>(std::min(frames, kChunkFrames)));
    for (;;) {
        bool written = true;
        for (int level = 0, block = kFinestBlock; level < kLevels; ++level, block *= kLevelFactor) {
            cached->levels[level].block = block;
            for (auto& channel : cached->levels[level].channels) {
                // A failed pass leaves blocks behind; without this the second pass would append
                // after them and the block indexes would be off.
                channel.clear();
                channel.reserve(static_cast<size_t>(frames / block));
            }
        }
        if (cached->fd < 0) {
            cached->memory = std::make_unique<Buffer>(2, frames);
            if (frames > 0) {
                NotifyDecodedAudioInMemory();
            }
        }
        for (int c = 0; c < 2 && written; ++c) {
            for (int from = 0; from < frames && written; from += kChunkFrames) {
                const int count = std::min(kChunkFrames, frames - from);
                float* out = cached->memory ? cached->memory->getWritePointer(c, from) : chunk.data();
                fill(c, from, count, out);
                cached->BuildLevels(c, out, from, count);
                if (!cached->memory) {
                    const auto offset = static_cast<off_t>((static_cast<int64_t>(c) * frames + from) * 4);
                    written = WriteAll(cached->fd, out, static_cast<size_t>(count), offset);
                }
            }
        }
        if (cached->memory) {
            cached->view.setDataToReferTo(cached->memory->getArrayOfWritePointers(), 2, frames);
            return cached;
        }
        if (written) {
            // The chunks written above cover both channels without a gap, so the file is exactly
            // this long and channel 1 starts `frames` floats into the mapping.
            cached->mappedBytes = static_cast<size_t>(frames) * 2 * sizeof(float);
            void* mapped = mmap(nullptr, cached->mappedBytes, PROT_READ, MAP_SHARED, cached->fd, 0);
            if (mapped != MAP_FAILED) {
                cached->mapping = mapped;
                float* channels[2] = {static_cast<float*>(mapped), static_cast<float*>(mapped) + frames};
                cached->view.setDataToReferTo(channels, 2, frames);
                return cached;
            }
        }
        // A full disk or a refused mapping costs memory, not the sound.
        LOG(WARNING) << "Decoded audio kept in memory: " << std::strerror(errno);
        close(cached->fd);
        // Sends the next turn of the loop into the memory branch, which returns.
        cached->fd = -1;
    }
}

// The buffer lives until Build has returned, so the lambda may hold a reference to it. A mono
// buffer gives its one channel to both sides.
std::shared_ptr<const CachedAudio> CachedAudio::FromBuffer(std::unique_ptr<Buffer> buffer) {
    const Buffer& source = *buffer;
    return Build(source.getNumSamples(), [&source](int channel, int from, int count, float* out) {
        const int c = std::min(channel, source.getNumChannels() - 1);
        std::copy_n(source.getReadPointer(c, from), count, out);
    });
}

CachedAudio::~CachedAudio() {
    if (mapping != nullptr) {
        munmap(mapping, mappedBytes);
    }
    // With no name in the folder, the file's disk space is freed once the mapping and this
    // descriptor are gone.
    if (fd >= 0) {
        close(fd);
    }
}

void CachedAudio::Prefetch(int64_t from, int64_t to) const {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, frames());
    if (fd < 0 || from >= to) {
        return;
    }
    // One stretch of frames is two byte ranges, one per channel: in a copy of 100000 frames, frame
    // 1000 lies at byte 4000 for channel 0 and at 404000 for channel 1.
    for (int c = 0; c < 2; ++c) {
        const int64_t first = (static_cast<int64_t>(c) * frames() + from) * 4;
        posix_fadvise(fd, first, (to - from) * 4, POSIX_FADV_WILLNEED);
    }
}

void CachedAudio::ReleasePages(int64_t from, int64_t to) const {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, frames());
    if (fd < 0 || from >= to) {
        return;
    }
    static const int64_t page = sysconf(_SC_PAGESIZE);
    for (int c = 0; c < 2; ++c) {
        const int64_t first = (static_cast<int64_t>(c) * frames() + from) * 4;
        const int64_t last = (static_cast<int64_t>(c) * frames() + to) * 4;
        posix_fadvise(fd, first, last - first, POSIX_FADV_DONTNEED);
        // Whole pages inside the stretch only: a neighbour's frames stay.
        const int64_t start = (first + page - 1) / page * page;
        const int64_t end = last / page * page;
        // With 4096-byte pages, frames 1000 to 5000 of channel 0 are bytes 4000 to 20000, which
        // leaves 4096 to 16384, three pages. A stretch that holds no whole page leaves start at or
        // past end, and madvise is skipped. The mapping begins on a page edge, so offsets rounded
        // in the file are rounded in memory as well.
        if (mapping != nullptr && start < end) {
            madvise(static_cast<char*>(mapping) + start, static_cast<size_t>(end - start), MADV_DONTNEED);
        }
    }
}

// Needs a channel's chunks in order, since a block's place in the vector is its index, and `from`
// on a multiple of the coarsest block, 32768, which kChunkFrames ensures. Blocks cut short by the
// end get no entry: with 70000 frames the second chunk, from 65536, adds finest blocks 128 to 135,
// and the last 368 frames belong to none.
void CachedAudio::BuildLevels(int channel, const float* samples, int64_t from, int count) {
    const int64_t end = from + count;
    Level& finest = levels[0];
    for (int64_t block = from / finest.block; (block + 1) * finest.block <= end; ++block) {
        Extremes extremes;
        const float* start = samples + (block * finest.block - from);
        for (int i = 0; i < finest.block; ++i) {
            extremes.lo = std::min(extremes.lo, start[i]);
            extremes.hi = std::max(extremes.hi, start[i]);
        }
        finest.channels[channel].push_back(extremes);
    }
    // Coarser blocks from the finer ones; the chunk starts on every block edge.
    for (int level = 1; level < kLevels; ++level) {
        const auto& finer = levels[level - 1].channels[channel];
        auto& coarser = levels[level].channels[channel];
        const int64_t block = levels[level].block;
        // The finer level already holds this chunk's blocks, so the eight entries needed are
        // there: block 16 of 4096 frames takes finest blocks 128 to 135.
        for (int64_t index = from / block; (index + 1) * block <= end; ++index) {
            Extremes extremes;
            for (int64_t i = index * kLevelFactor; i < (index + 1) * kLevelFactor; ++i) {
                Widen(extremes, finer[static_cast<size_t>(i)]);
            }
            coarser.push_back(extremes);
        }
    }
}

// Samples keep their place in out when `from` is negative: in a long enough copy, from -10 and
// count 30 put frames 0 to 19 into out[10] to out[29], leave the first ten values alone and return
// 20.
int CachedAudio::Read(int channel, int64_t from, int count, float* out) const {
    const int64_t first = std::max<int64_t>(from, 0);
    const int64_t last = std::min<int64_t>(from + std::max(count, 0), frames());
    if (channel < 0 || channel > 1 || last <= first) {
        return 0;
    }
    const int copied = static_cast<int>(last - first);
    out += first - from;
    if (fd < 0) {
        std::copy_n(view.getReadPointer(channel) + first, copied, out);
        return copied;
    }
    auto* bytes = reinterpret_cast<char*>(out);
    size_t left = static_cast<size_t>(copied) * sizeof(float);
    auto offset = static_cast<off_t>((static_cast<int64_t>(channel) * frames() + first) * 4);
    while (left > 0) {
        const ssize_t got = pread(fd, bytes, left, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // The file is ours and unlinked; this is no state to draw from.
            std::memset(bytes, 0, left);
            LOG(ERROR) << "Reading decoded audio failed: " << std::strerror(errno);
            // The count returned still covers the zeroed part, so callers see silence there rather
            // than a short read.
            break;
        }
        bytes += got;
        left -= static_cast<size_t>(got);
        offset += got;
    }
    return copied;
}

// The clipping keeps WidenBy's indexes inside the vectors: with `to` at most frames(), to / block
// cannot exceed the number of whole blocks stored.
CachedAudio::Extremes CachedAudio::ExtremesOf(int channel, int64_t from, int64_t to) const {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, frames());
    Extremes extremes;
    if (channel >= 0 && channel <= 1 && from < to) {
        WidenBy(kLevels - 1, channel, from, to, extremes);
    }
    return extremes;
}

// Uses the whole blocks of this level and passes the ends to the next finer one; below level 0 the
// samples themselves are read. For frames 1000 to 10000 the 32768 level has no whole block, the
// 4096 level gives block 1, the 512 level gives blocks 2 to 7 and 16 to 18, and only 1000 to 1024
// and 9728 to 10000 are read raw.
void CachedAudio::WidenBy(int level, int channel, int64_t from, int64_t to, Extremes& extremes) const {
    if (to <= from) {
        return;
    }
    if (level < 0) {
        Widen(extremes, RawExtremes(channel, from, to));
        return;
    }
    const Level& here = levels[level];
    const auto& blocks = here.channels[channel];
    const int64_t first = (from + here.block - 1) / here.block;
    const int64_t last = to / here.block;
    if (first >= last) {
        // No whole block: the stretch lies in one block or across the edge of
        // two. A block whose extremes lie inside what is known already cannot
        // widen them, and nothing finer of it is read.
        for (int64_t index = from / here.block; index * here.block < to; ++index) {
            const int64_t start = std::max(from, index * here.block);
            const int64_t end = std::min(to, (index + 1) * here.block);
            const auto at = static_cast<size_t>(index);
            // The block cut short by the end of the copy has no entry, so the size test sends it
            // on to the finer levels.
            if (at < blocks.size() && blocks[at].lo >= extremes.lo && blocks[at].hi <= extremes.hi) {
                continue;
            }
            WidenBy(level - 1, channel, start, end, extremes);
        }
        return;
    }
    // The whole blocks first, so the ends often need no reading at all.
    for (int64_t i = first; i < last; ++i) {
        Widen(extremes, blocks[static_cast<size_t>(i)]);
    }
    WidenBy(level - 1, channel, from, first * here.block, extremes);
    WidenBy(level - 1, channel, last * here.block, to, extremes);
}

// WidenBy hands over stretches shorter than one finest block, already clipped, so a single Read
// fills what is needed; the loop would serve longer ones.
CachedAudio::Extremes CachedAudio::RawExtremes(int channel, int64_t from, int64_t to) const {
    Extremes extremes;
    std::array<float, 2 * kFinestBlock> samples{};
    for (int64_t at = from; at < to; at += static_cast<int64_t>(samples.size())) {
        const int count = static_cast<int>(std::min<int64_t>(samples.size(), to - at));
        Read(channel, at, count, samples.data());
        for (int i = 0; i < count; ++i) {
            extremes.lo = std::min(extremes.lo, samples[static_cast<size_t>(i)]);
            extremes.hi = std::max(extremes.hi, samples[static_cast<size_t>(i)]);
        }
    }
    return extremes;
}

}  // namespace audio
