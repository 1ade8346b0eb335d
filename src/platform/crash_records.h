#pragma once

#include <QString>

namespace quorvel {

class PlatformIntegration;

// Stores the crash left by the previous run (its dump id and the work that was
// open) in the settings, where the start page offers recovery.
void RecordPreviousCrash(PlatformIntegration& platform, const QString& dump_dir);

}  // namespace quorvel
