#pragma once

#include <QString>

namespace quorvel {

class PlatformIntegration;
class UserWorkCenter;

// Stores the crash left by the previous run (its dump id and the work that was
// open) in the settings, where the start page offers recovery.
void RecordPreviousCrash(PlatformIntegration& platform, const QString& dump_dir);

// Keeps the work a crash would be recorded against in step with the work centre's
// current work, from now on.
void FollowCurrentWorkForCrashes(UserWorkCenter& works, PlatformIntegration& platform);

}  // namespace quorvel
