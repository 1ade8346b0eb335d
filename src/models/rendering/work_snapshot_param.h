#pragma once

#include <QVariantMap>

#include "works/snapshot/work_snapshot.h"

namespace quorvel {

// Parameter of singing and parameter requests: the work as the GUI thread saw it.
inline constexpr char kWorkSnapshotKey[] = "work_snapshot";

// Null when the request carries none (no work was open).
WorkSnapshotPtr WorkSnapshotFromParams(const QVariantMap& params);

}  // namespace quorvel
