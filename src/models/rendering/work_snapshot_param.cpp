/*
 * Reads the snapshot back out of the request parameters; a missing key gives an invalid QVariant,
 * which does not convert and so ends as null.
 */
#include "models/rendering/work_snapshot_param.h"

namespace quorvel {

WorkSnapshotPtr WorkSnapshotFromParams(const QVariantMap& params) {
    const QVariant value = params.value(kWorkSnapshotKey);
    return value.canConvert<WorkSnapshotPtr>() ? value.value<WorkSnapshotPtr>() : nullptr;
}

}  // namespace quorvel
