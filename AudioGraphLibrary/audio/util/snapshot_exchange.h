#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace audio {

// Hands immutable snapshots from an editing thread to one real-time reader without
// locks, copies or frees on the reader's side. The editing side builds a complete
// snapshot and publishes it; the reader picks up the newest one at the start of a
// block and keeps using it until the next block. Replaced snapshots are freed by the
// editing side once the reader has moved past them.
//
// Publishers must be serialised by their owner (they run under its mutex). Only one
// thread reads at a time (the device thread, or the export thread while the device
// is stopped).
template <typename T>
class SnapshotExchange {
public:
    explicit SnapshotExchange(std::unique_ptr<T> initial = std::make_unique<T>()) {
        T* raw = initial.get();
        owned_.push_back(std::move(initial));
        latest_.store(raw);
        in_use_.store(raw);
    }
    SnapshotExchange(const SnapshotExchange&) = delete;
    SnapshotExchange& operator=(const SnapshotExchange&) = delete;

    // Editing side.
    void Publish(std::unique_ptr<T> next) {
        T* raw = next.get();
        owned_.push_back(std::move(next));
        latest_.store(raw);
        Collect();
    }

    // Editing side: the snapshot most recently published.
    const T& Latest() const { return *latest_.load(); }

    // Editing side: frees every snapshot the reader can no longer reach.
    void Collect() {
        const T* reading = in_use_.load();
        const T* latest = latest_.load();
        owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                    [&](const std::unique_ptr<T>& snapshot) {
                                        return snapshot.get() != reading && snapshot.get() != latest;
                                    }),
                     owned_.end());
    }

    // Reader side, once per block: the newest snapshot, valid until the next call.
    // The reader announces the snapshot before using it and checks that it is still
    // the newest, so the editing side never frees one the reader is about to use.
    const T& Acquire() {
        T* current = latest_.load();
        for (;;) {
            in_use_.store(current);
            T* again = latest_.load();
            if (again == current) {
                return *current;
            }
            current = again;
        }
    }

private:
    std::vector<std::unique_ptr<T>> owned_;
    std::atomic<T*> latest_{nullptr};
    std::atomic<T*> in_use_{nullptr};
};

}  // namespace audio
