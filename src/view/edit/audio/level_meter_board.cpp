#include "view/edit/audio/level_meter_board.h"

namespace quorvel {

void LevelMeterBoard::Post(int id, float left, float right) {
    // Open addressing from the id's own slot; a slot once claimed is never freed,
    // so a meter finds its slot again on the same probe path.
    const int start = static_cast<int>(static_cast<unsigned>(id) % kSlots);
    for (int probe = 0; probe < kSlots; ++probe) {
        Slot& slot = slots_[(start + probe) % kSlots];
        long long owner = slot.id.load(std::memory_order_acquire);
        if (owner == kFree && slot.id.compare_exchange_strong(owner, id, std::memory_order_acq_rel)) {
            owner = id;
        }
        if (owner == id) {
            slot.left.store(left, std::memory_order_relaxed);
            slot.right.store(right, std::memory_order_relaxed);
            slot.fresh.store(true, std::memory_order_release);
            return;
        }
    }
}

}  // namespace quorvel
