#include <cstdlib>

#include <QThreadPool>

#include "platform/crash_records.h"
#include "platform/heap_memory.h"
#include "platform/platform_integration.h"
#include "quorvel_application.h"
#include "util/data_paths.h"

int main(int argc, char* argv[]) {
    quorvel::HeapMemory::LimitArenas();
    // gRPC must resolve names through the system resolver; set before any gRPC use.
    ::setenv("GRPC_DNS_RESOLVER", "native", 1);

    auto* app = new quorvel::QuorvelApplication(argc, argv);
    if (!app->InitQuorvel(argc, argv)) {
        delete app;
        return 0;
    }
    quorvel::PlatformIntegration& platform = quorvel::PlatformIntegration::Instance();
    const QString dump_dir = quorvel::DataPaths::SubDir(QStringLiteral("win"));
    quorvel::RecordPreviousCrash(platform, dump_dir);
    platform.InstallCrashHandler(dump_dir);
    const int result = app->exec();
    platform.RemoveCrashHandler();
    // Pool threads ending inside the application's destructor would deliver their
    // posted events to a half-destroyed application; a stuck task keeps the old way.
    constexpr int kPoolJoinMs = 3000;
    QThreadPool::globalInstance()->waitForDone(kPoolJoinMs);
    delete app;
    return result;
}
