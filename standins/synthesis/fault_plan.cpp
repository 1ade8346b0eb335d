/*
 * Decides per call which faults apply, spending a shared count that concurrent calls draw from
 * without a lock.
 */
#include "fault_plan.h"

#include <utility>

namespace quorvel::standin {

FaultPlan::FaultPlan(const Fault& fault, int count, std::set<std::string> methods)
    : fault_(fault), methods_(std::move(methods)), remaining_(count), always_(count < 0) {}

Fault FaultPlan::Decide(const std::string& method) {
    Fault applied = fault_;
    const bool metadata_call = method == "FetchBaseMetadataInput" || method == "FetchRapMetadata";
    // Narrowed before the count is touched: a bad-wave fault alone costs nothing on a metadata
    // call.
    applied.few_phones = applied.few_phones && metadata_call;
    applied.bad_wave = applied.bad_wave && method == "FetchWave";
    if (!applied.Any() || (!methods_.empty() && methods_.count(method) == 0)) {
        return {};
    }
    if (always_) {
        return applied;
    }
    int left = remaining_.load();
    while (left > 0) {
        // Failure reloads left, so two calls cannot both take the last fault.
        if (remaining_.compare_exchange_weak(left, left - 1)) {
            return applied;
        }
    }
    return {};
}

}  // namespace quorvel::standin
