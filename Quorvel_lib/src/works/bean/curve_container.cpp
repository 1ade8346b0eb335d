/*
 * Stores the three curves and copies ranges of values between containers. Assign, Slice and Paste
 * first limit the range to what both sides hold, then treat every curve type alike, which keeps
 * the lengths equal. CopyValues does the writing for Assign and Paste and avoids giving storage to
 * curves nobody has written; QList's implicit sharing makes whole-curve copies cheap until one
 * side changes.
 */
#include "works/bean/curve_container.h"

#include <glog/logging.h>

#include <algorithm>

#include "works/bean/unset_curve.h"

namespace quorvel {
namespace {

// Values 0 .. count - 1 of `source` over `target` from `index`. Unwritten curves
// (unset_curve.h) stay without storage when both are, and a whole curve is
// shared rather than copied.
void CopyValues(const QList<float>& source, int count, QList<float>& target, int index) {
    if (count <= 0) {
        return;
    }
    const bool source_unset = unset_curve::IsUnset(source);
    if (source_unset && unset_curve::IsUnset(target)) {
        return;
    }
    // Assigning the list replaces its length too, so this is limited to a range that covers both
    // curves entirely.
    if (index == 0 && count == target.size() && count == source.size()) {
        target = source;
    } else if (source_unset) {
        std::fill_n(target.begin() + index, count, CurveContainer::kUnset);
    } else {
        std::copy_n(source.cbegin(), count, target.begin() + index);
    }
}

}  // namespace

// The curves start unwritten: they read -1 and get storage at their first write.
CurveContainer::CurveContainer(int length) {
    for (QList<float>& curve : curves_) {
        curve = unset_curve::Make(length);
    }
}

CurveContainer::CurveContainer(const std::shared_ptr<CurveContainer>& source) {
    if (source != nullptr) {
        curves_ = source->curves_;
    }
}

// Callers may change values through the pointer but must keep the length: size() looks at curve 0
// alone, and the copies rely on the others matching it.
QList<float>* CurveContainer::GetCurve(int type) {
    return type >= 0 && type < kCurveCount ? &curves_[type] : nullptr;
}

const QList<float>* CurveContainer::GetCurve(int type) const {
    return type >= 0 && type < kCurveCount ? &curves_[type] : nullptr;
}

void CurveContainer::Resize(int length) {
    length = std::max(0, length);
    for (QList<float>& curve : curves_) {
        // An unwritten curve can shrink without storage. Growing needs real values, because the
        // added ticks are 0 and not -1: from 3 to 5 ticks it reads -1, -1, -1, 0, 0.
        if (unset_curve::IsUnset(curve) && length <= curve.size()) {
            curve = unset_curve::Make(length);
        } else {
            curve.resize(length, 0.0f);
        }
    }
}

void CurveContainer::Assign(const CurveContainer& other) {
    const int count = std::min(size(), other.size());
    for (int type = 0; type < kCurveCount; ++type) {
        CopyValues(other.curves_[type], count, curves_[type], 0);
    }
}

std::shared_ptr<CurveContainer> CurveContainer::Slice(int index, int count) const {
    const int length = size();
    if (length == 0) {
        return nullptr;
    }
    index = std::clamp(index, 0, length);
    // With length 10, index 8 and count 5 this leaves 2 values. An index at the end leaves 0,
    // which gives an empty container, not null.
    count = std::clamp(count, 0, length - index);
    auto slice = std::make_shared<CurveContainer>(0);
    for (int type = 0; type < kCurveCount; ++type) {
        const QList<float>& curve = curves_[type];
        slice->curves_[type] = unset_curve::IsUnset(curve) ? unset_curve::Make(count) : curve.mid(index, count);
    }
    return slice;
}

int CurveContainer::Paste(const std::shared_ptr<CurveContainer>& other, int index) {
    const int length = size();
    if (length == 0) {
        return 0;
    }
    if (other == nullptr || other->size() == 0) {
        LOG(INFO) << "Curve container is empty";
        return 0;
    }
    if (index < 0 || index >= length) {
        return 0;
    }
    // Pasting 20 values at index 90 of 100 copies 10; the container never grows.
    const int count = std::min(other->size(), length - index);
    for (int type = 0; type < kCurveCount; ++type) {
        CopyValues(other->curves_[type], count, curves_[type], index);
    }
    return count;
}

}  // namespace quorvel
