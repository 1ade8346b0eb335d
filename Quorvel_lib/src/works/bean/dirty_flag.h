#pragma once

#include <atomic>
#include <cstdint>

namespace quorvel {

// "The rendering pipeline must split the pattern again", set by every edit of a
// pattern's content and cleared by the pipeline. Each setting also counts one
// content version, so what is drawn from the content (the track view's cached
// miniature) knows it is stale without reading all the notes again.
class DirtyFlag {
public:
    explicit DirtyFlag(bool dirty) : dirty_(dirty) {}
    DirtyFlag(const DirtyFlag&) = delete;
    DirtyFlag& operator=(const DirtyFlag&) = delete;

    DirtyFlag& operator=(bool dirty) {
        store(dirty);
        return *this;
    }
    operator bool() const { return load(); }
    bool load() const { return dirty_.load(); }
    void store(bool dirty) {
        Count(dirty);
        dirty_.store(dirty);
    }
    bool exchange(bool dirty) {
        Count(dirty);
        return dirty_.exchange(dirty);
    }

    // Grows with every setting; never goes back.
    std::uint64_t version() const { return version_.load(std::memory_order_relaxed); }

private:
    void Count(bool dirty) {
        if (dirty) {
            version_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    std::atomic<bool> dirty_;
    std::atomic<std::uint64_t> version_{0};
};

}  // namespace quorvel
