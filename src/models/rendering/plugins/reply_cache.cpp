#include "models/rendering/plugins/reply_cache.h"

namespace quorvel {

ReplyCache::ReplyCache(int capacity) : capacity_(capacity) {}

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
    order_.splice(order_.begin(), order_, found.value());
    return found.value()->second;
}

void ReplyCache::Put(const QString& key, Reply reply) {
    auto found = index_.find(key);
    if (found != index_.end()) {
        order_.erase(found.value());
        index_.erase(found);
    } else if (size() >= capacity_ && !order_.empty()) {
        index_.remove(order_.back().first);
        order_.pop_back();
    }
    order_.emplace_front(key, std::move(reply));
    index_.insert(key, order_.begin());
}

void ReplyCache::Clear() {
    index_.clear();
    order_.clear();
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
