#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>

#include "fastspeech_singing_v3.pb.h"

namespace quorvel {

// The kind of a cached reply; its suffix follows the cache id in the key.
enum class ReplyKind : int { kMetaData = 0, kAdditionMeta = 1, kWave = 2 };

// Least-recently-used store of the service replies the pipeline delivered,
// keyed by fragment content. Replies are shared, never copied. Not synchronised:
// callers hold the rendering lock, and a lookup reorders entries.
class ReplyCache {
public:
    using Reply = std::shared_ptr<google::protobuf::Message>;
    static constexpr int kDefaultCapacity = 600;

    explicit ReplyCache(int capacity = kDefaultCapacity);

    static QString Key(std::uint64_t cache_id, int kind);

    // Empty when absent; a hit becomes the most recently used entry.
    Reply Get(const QString& key);
    // Replaces an existing key without evicting; a new key into a full cache
    // evicts the least recently used entry.
    void Put(const QString& key, Reply reply);
    void Clear();
    int size() const { return static_cast<int>(order_.size()); }
    int capacity() const { return capacity_; }

    // Empty when absent or of another message type (the hit still counts as a use).
    std::shared_ptr<QV::Singing::RapMetadataReply> GetRapMetadata(std::uint64_t cache_id, int kind);
    std::shared_ptr<QV::Singing::MetadataReply> GetMetadata(std::uint64_t cache_id, int kind);
    std::shared_ptr<QV::Singing::WaveReply> GetWave(std::uint64_t cache_id, int kind);

private:
    using Entry = std::pair<QString, Reply>;

    int capacity_;
    std::list<Entry> order_;  // most recently used first
    QHash<QString, std::list<Entry>::iterator> index_;
};

}  // namespace quorvel
