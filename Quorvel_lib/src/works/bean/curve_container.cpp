#include "works/bean/curve_container.h"

#include <glog/logging.h>

#include <algorithm>

namespace quorvel {

CurveContainer::CurveContainer(int length) {
    for (QList<float>& curve : curves_) {
        curve.fill(kUnset, std::max(0, length));
    }
}

CurveContainer::CurveContainer(const std::shared_ptr<CurveContainer>& source) {
    if (source != nullptr) {
        curves_ = source->curves_;
    }
}

QList<float>* CurveContainer::GetCurve(int type) {
    return type >= 0 && type < kCurveCount ? &curves_[type] : nullptr;
}

const QList<float>* CurveContainer::GetCurve(int type) const {
    return type >= 0 && type < kCurveCount ? &curves_[type] : nullptr;
}

void CurveContainer::Resize(int length) {
    for (QList<float>& curve : curves_) {
        curve.resize(std::max(0, length), 0.0f);
    }
}

void CurveContainer::Assign(const CurveContainer& other) {
    const int count = std::min(size(), other.size());
    for (int type = 0; type < kCurveCount; ++type) {
        std::copy_n(other.curves_[type].cbegin(), count, curves_[type].begin());
    }
}

std::shared_ptr<CurveContainer> CurveContainer::Slice(int index, int count) const {
    const int length = size();
    if (length == 0) {
        return nullptr;
    }
    index = std::clamp(index, 0, length);
    count = std::clamp(count, 0, length - index);
    auto slice = std::make_shared<CurveContainer>(0);
    for (int type = 0; type < kCurveCount; ++type) {
        slice->curves_[type] = curves_[type].mid(index, count);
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
    const int count = std::min(other->size(), length - index);
    for (int type = 0; type < kCurveCount; ++type) {
        std::copy_n(other->curves_[type].cbegin(), count, curves_[type].begin() + index);
    }
    return count;
}

}  // namespace quorvel
