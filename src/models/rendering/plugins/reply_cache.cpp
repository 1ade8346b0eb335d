/*
 * Keeps replies in a list ordered by use, with a hash index of iterators into it, so a lookup or a
 * replacement needs no scan. Put, Erase and Clear change the list, the index and the running wave
 * byte total together, and the three must stay in step. The typed getters build the key, go
 * through Get and cast what it returns.
 */
#include "models/rendering/plugins/reply_cache.h"

#include <iterator>

namespace quorvel {

namespace {

// A reply of another type, or a null one, counts as 0 bytes and so is never evicted for the byte
// bound.
std::int64_t WaveBytesOf(const ReplyCache::Reply& reply) {
    const auto* wave = dynamic_cast<const QV::Singing::WaveReply*>(reply.get());
    return wave != nullptr ? static_cast<std::int64_t>(wave->wavedata().size()) : 0;
}

}  // namespace

ReplyCache::ReplyCache(int capacity, std::int64_t wave_bytes) : capacity_(capacity), wave_limit_(wave_bytes) {}

// Id 42 with kind 2 gives "42param_wave"; a kind outside 0 to 2 leaves the bare id.
QString ReplyCache::Key(std::uint64_t cache_id, int kind) {
    static const char* const kSuffixes[] = {"param_meta_data", "param_addition_meta", "param_wave"};
    QString key = QString::number(cache_id);
    if (kind >= 0 && kind <= 2) {
        key += QLatin1String(kSuffixes[kind]);
    }
    return key;
}

ReplyCache::Reply ReplyCache::Get(const QString& key) {
    auto found = index_.find(key);
    if (found == index_.end()) {
        return nullptr;
    }
    // Splicing relinks the node without copying it, so the iterator held in index_ stays valid.
    order_.splice(order_.begin(), order_, found.value());
    return found.value()->reply;
}

// The list node goes last, because its key is still needed to remove the index entry.
void ReplyCache::Erase(std::list<Entry>::iterator entry) {
    wave_bytes_ -= entry->wave_bytes;
    index_.remove(entry->key);
    order_.erase(entry);
}

void ReplyCache::Put(const QString& key, Reply reply) {
    auto found = index_.find(key);
    if (found != index_.end()) {
        Erase(found.value());
    } else if (size() >= capacity_ && !order_.empty()) {
        Erase(std::prev(order_.end()));
    }
    // Measured before the move below empties reply.
    const std::int64_t bytes = WaveBytesOf(reply);
    order_.push_front({key, std::move(reply), bytes});
    index_.insert(key, order_.begin());
    wave_bytes_ += bytes;
    // The oldest waves go first; the one just put stays, however large.
    for (auto entry = std::prev(order_.end()); wave_bytes_ > wave_limit_ && entry != order_.begin();) {
        // Taken before the erase invalidates entry. With a limit of 10 bytes and waves of 4, 4 and
        // 5 put in that order, the total reaches 13 and dropping the oldest leaves 9, which ends
        // the loop.
        const auto older = std::prev(entry);
        if (entry->wave_bytes > 0) {
            Erase(entry);
        }
        entry = older;
    }
}

void ReplyCache::Clear() {
    index_.clear();
    order_.clear();
    wave_bytes_ = 0;
}

std::shared_ptr<QV::Singing::RapMetadataReply> ReplyCache::GetRapMetadata(std::uint64_t cache_id, int kind) {
    return std::dynamic_pointer_cast<QV::Singing::RapMetadataReply>(Get(Key(cache_id, kind)));
}

std::shared_ptr<QV::Singing::MetadataReply> ReplyCache::GetMetadata(std::uint64_t cache_id, int kind) {
    return std::dynamic_pointer_cast<QV::Singing::MetadataReply>(Get(Key(cache_id, kind)));
}

std::shared_ptr<QV::Singing::WaveReply> ReplyCache::GetWave(std::uint64_t cache_id, int kind) {
    return std::dynamic_pointer_cast<QV::Singing::WaveReply>(Get(Key(cache_id, kind)));
}

}  // namespace quorvel
