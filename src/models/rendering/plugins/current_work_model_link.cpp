/*
 * Forwards rendered pitch and energy, and the clearing of their tails, to the work that is current
 * at the moment of the call. The work is looked up anew each time, so a reply that arrives after a
 * switch goes to the new current work.
 */
#include "models/rendering/plugins/current_work_model_link.h"

#include <memory>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// The returned shared_ptr keeps the work alive until the caller's call ends, even if another work
// becomes current meanwhile.
std::shared_ptr<Work> LinkedWork() { return Singleton<UserWorkCenter>::Instance()->CurrentWork(); }

}  // namespace

void CurrentWorkModelLink::ApplyBaseReply(const FragmentFeature& fragment) {
    if (const std::shared_ptr<Work> work = LinkedWork()) {
        work->MergeFragmentPitch(fragment);
    }
}

void CurrentWorkModelLink::ApplyAdditionReply(const FragmentFeature& fragment) {
    if (const std::shared_ptr<Work> work = LinkedWork()) {
        work->MergeFragmentEnergy(fragment);
    }
}

void CurrentWorkModelLink::ClearFragmentPitchTail(const FragmentFeature& fragment) {
    if (const std::shared_ptr<Work> work = LinkedWork()) {
        work->ClearFragmentPitchTail(fragment);
    }
}

void CurrentWorkModelLink::ClearFragmentEnergyTail(const FragmentFeature& fragment) {
    if (const std::shared_ptr<Work> work = LinkedWork()) {
        work->ClearFragmentEnergyTail(fragment);
    }
}

}  // namespace quorvel
