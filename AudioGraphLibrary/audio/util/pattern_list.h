#pragma once

#include "audio/util/snapshot_exchange.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace audio {

// Key of a pattern or fragment towards the application: the object's address.
template <typename T>
int64_t KeyOf(const T* object) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(object));
}

// A source node's patterns: the edit list (sorted by play start) and the muted set,
// changed under the list's mutex, and the audio thread's snapshot of both, rebuilt
// after every change and swapped in without locks.
template <typename Pattern>
class PatternList {
public:
    struct Entry {
        std::shared_ptr<Pattern> pattern;
        bool muted = false;
    };
    using Snapshot = std::vector<Entry>;

    // Editing side. Gives the pattern's key.
    int64_t Add(std::shared_ptr<Pattern> pattern) {
        const int64_t key = KeyOf(pattern.get());
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(pattern));
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const auto& a, const auto& b) { return a->playStart() < b->playStart(); });
        PublishLocked();
        return key;
    }

    // Removes every entry with the key; gives the index the first one had, or -1.
    int Remove(int64_t key) {
        std::lock_guard<std::mutex> lock(mutex_);
        int index = -1;
        for (size_t i = 0; i < pending_.size(); ++i) {
            if (KeyOf(pending_[i].get()) == key) {
                index = static_cast<int>(i);
                break;
            }
        }
        if (index < 0) {
            return -1;
        }
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [key](const auto& pattern) { return KeyOf(pattern.get()) == key; }),
                       pending_.end());
        muted_.erase(key);
        PublishLocked();
        return index;
    }

    void SetMuted(int64_t key, bool mute) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (mute) {
            muted_.insert(key);
        } else {
            muted_.erase(key);
        }
        PublishLocked();
    }

    // Runs `action` on the pattern under the list's mutex; false when the key is unknown.
    bool WithPattern(int64_t key, const std::function<void(Pattern&)>& action) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& pattern : pending_) {
            if (KeyOf(pattern.get()) == key) {
                action(*pattern);
                return true;
            }
        }
        return false;
    }

    // A copy of the edit list, for work that must not hold the mutex (decoding).
    std::vector<std::shared_ptr<Pattern>> Patterns() {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_;
    }

    // Converts every pattern to a new rate, outside the mutex (it may decode files).
    void RescaleAll(int new_rate) {
        for (const auto& pattern : Patterns()) {
            pattern->setSampleRate(new_rate);
        }
    }

    // Re-sorts and republishes after windows changed.
    void Refresh() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const auto& a, const auto& b) { return a->playStart() < b->playStart(); });
        PublishLocked();
    }

    // Audio side, once per block.
    const Snapshot& Acquire() { return active_.Acquire(); }

private:
    void PublishLocked() {
        auto snapshot = std::make_unique<Snapshot>();
        snapshot->reserve(pending_.size());
        for (const auto& pattern : pending_) {
            snapshot->push_back({pattern, muted_.count(KeyOf(pattern.get())) != 0});
        }
        active_.Publish(std::move(snapshot));
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<Pattern>> pending_;
    std::set<int64_t> muted_;
    SnapshotExchange<Snapshot> active_;
};

}  // namespace audio
