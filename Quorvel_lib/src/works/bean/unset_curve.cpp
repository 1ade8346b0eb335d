#include "works/bean/unset_curve.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvel::unset_curve {
namespace {

constexpr float kUnset = -1.0f;
constexpr qsizetype kFirstCapacity = qsizetype{1} << 16;

// The blocks of -1 that unset curves view. A block is filled before any list
// sees it and never changed or freed after: lists made from an outgrown block
// keep reading it, from any thread.
class UnsetBlocks {
public:
    const float* Values(qsizetype length) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (blocks_.empty() || length > capacity_) {
            // Doubling keeps the outgrown blocks, together, smaller than the newest.
            capacity_ = std::max({length, 2 * capacity_, kFirstCapacity});
            std::unique_ptr<float[]> block(new float[static_cast<std::size_t>(capacity_)]);  // filled once, below
            std::fill_n(block.get(), capacity_, kUnset);
            blocks_.push_back({std::move(block), capacity_});
        }
        return blocks_.back().values.get();
    }

    bool Contains(const float* values) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(blocks_.cbegin(), blocks_.cend(), [values](const Block& block) {
            return values >= block.values.get() && values < block.values.get() + block.size;
        });
    }

private:
    struct Block {
        std::unique_ptr<float[]> values;
        qsizetype size;
    };
    mutable std::mutex mutex_;
    std::vector<Block> blocks_;
    qsizetype capacity_ = 0;
};

// Never destroyed: a list in a static may still read its block at exit.
UnsetBlocks& Blocks() {
    static auto* blocks = new UnsetBlocks;
    return *blocks;
}

}  // namespace

QList<float> Make(qsizetype length) {
    if (length <= 0) {
        return QList<float>();
    }
    // What QList::fromReadOnlyData builds for an array: no header, so the list is
    // never written in place.
    return QList<float>(QArrayDataPointer<float>::fromRawData(Blocks().Values(length), length));
}

bool IsUnset(const QList<float>& curve) {
    // A written list has storage of its own, never inside a block.
    return curve.isEmpty() || Blocks().Contains(curve.constData());
}

void Resize(QList<float>& curve, qsizetype length) {
    length = std::max<qsizetype>(0, length);
    if (IsUnset(curve)) {
        curve = Make(length);
    } else {
        curve.resize(length, kUnset);
    }
}

}  // namespace quorvel::unset_curve
