#pragma once

#include <array>
#include <atomic>

namespace quorvel {

// The newest level of every meter, written by the audio thread and read by a
// GUI-thread timer. Posting takes no lock and allocates nothing: each meter id
// claims a fixed slot the first time it reports and keeps it.
class LevelMeterBoard {
public:
    // Tracks of the engine's largest work and the master, with room to spare.
    static constexpr int kSlots = 256;

    // Audio thread. A report beyond kSlots distinct meters is dropped.
    void Post(int id, float left, float right);

    // GUI thread: calls `deliver(id, left, right)` once for every meter that
    // reported since the last drain, with its newest level (a level written
    // meanwhile may pair its left side with the one before: meters don't mind).
    template <typename Deliver>
    void Drain(Deliver&& deliver) {
        for (Slot& slot : slots_) {
            if (slot.id.load(std::memory_order_acquire) == kFree) {
                continue;
            }
            if (slot.fresh.exchange(false, std::memory_order_acq_rel)) {
                deliver(slot.id.load(std::memory_order_relaxed), slot.left.load(std::memory_order_relaxed),
                        slot.right.load(std::memory_order_relaxed));
            }
        }
    }

private:
    static constexpr long long kFree = -(1LL << 40);

    struct Slot {
        std::atomic<long long> id{kFree};
        std::atomic<float> left{0.0f};
        std::atomic<float> right{0.0f};
        std::atomic<bool> fresh{false};
    };

    std::array<Slot, kSlots> slots_;
};

}  // namespace quorvel
