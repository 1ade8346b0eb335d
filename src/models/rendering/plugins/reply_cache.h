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
// callers hold the rendering lock, and a lookup reorders entries. Besides the
// count, the wave replies' bytes are bounded: the engine holds every sounding
// fragment's samples, so the cache keeps only the latest waves, for an undo that
// brings a fragment back.
class ReplyCache {
public:
    using Reply = std::shared_ptr<google::protobuf::Message>;
    static constexpr int kDefaultCapacity = 600;
    static constexpr std::int64_t kDefaultWaveBytes = std::int64_t{16} << 20;

    explicit ReplyCache(int capacity = kDefaultCapacity, std::int64_t wave_bytes = kDefaultWaveBytes);

    static QString Key(std::uint64_t cache_id, int kind);

    // Empty when absent; a hit becomes the most recently used entry.
    Reply Get(const QString& key);
    // Replaces an existing key without evicting; a new key into a full cache
    // evicts the least recently used entry, and waves beyond the byte bound
    // evict the least recently used waves.
    void Put(const QString& key, Reply reply);
    void Clear();
    int size() const { return static_cast<int>(order_.size()); }
    int capacity() const { return capacity_; }
    std::int64_t waveBytes() const { return wave_bytes_; }

    // Empty when absent or of another message type (the hit still counts as a use).
    std::shared_ptr<QV::Singing::RapMetadataReply> GetRapMetadata(std::uint64_t cache_id, int kind);
    std::shared_ptr<QV::Singing::MetadataReply> GetMetadata(std::uint64_t cache_id, int kind);
    std::shared_ptr<QV::Singing::WaveReply> GetWave(std::uint64_t cache_id, int kind);

private:
    struct Entry {
        QString key;
        Reply reply;
        std::int64_t wave_bytes = 0;
    };

    void Erase(std::list<Entry>::iterator entry);

    int capacity_;
    std::int64_t wave_limit_;
    std::int64_t wave_bytes_ = 0;
    std::list<Entry> order_;  // most recently used first
    QHash<QString, std::list<Entry>::iterator> index_;
};

}  // namespace quorvel
