/*
 * Passes the previous run's crash on to the settings, and keeps this run's crash record on the
 * current work id.
 */
#include "platform/crash_records.h"

#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "platform/platform_integration.h"
#include "util/singleton.h"

namespace quorvel {

void RecordPreviousCrash(PlatformIntegration& platform, const QString& dump_dir) {
    // On Linux, taking the record deletes it, so a crash is stored once.
    const std::optional<PlatformIntegration::CrashRecord> crash = platform.TakePreviousCrash(dump_dir);
    if (!crash.has_value()) {
        return;
    }
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bus->SetSetting("crash_with_log", "cl_latest_crash_dump_id", crash->dump_id);
    bus->SetSetting("crash_with_log", "cl_latest_crash_work_id", crash->work_id);
}

// The connection keeps a reference to platform, which must outlive works.
void FollowCurrentWorkForCrashes(UserWorkCenter& works, PlatformIntegration& platform) {
    // Direct: the id must be in the record before the next instruction can crash,
    // whichever thread changed it.
    QObject::connect(&works, &UserWorkCenter::SnCurrentWorkIdChanged, &works,
                     [&platform](int work_id) { platform.SetCurrentWorkId(work_id); }, Qt::DirectConnection);
    // The signal reports only later changes; the id already current goes in here.
    platform.SetCurrentWorkId(works.current_work_id());
}

}  // namespace quorvel
