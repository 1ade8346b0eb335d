#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// What the program asks of the desktop it runs on: the project-file association
// and a crash handler. One implementation per platform, and a recording fake.
class PlatformIntegration {
public:
    struct CrashRecord {
        QString dump_id;
        int work_id = -1;
    };

    virtual ~PlatformIntegration() = default;

    // Associates ".qvp3" files with the program; true when everything was written.
    virtual bool RegisterFileAssociation(const QString& program_path, const QString& icon_path) = 0;

    // Returns the crash left by the previous run (and forgets it), if any.
    virtual std::optional<CrashRecord> TakePreviousCrash(const QString& dump_dir) = 0;
    // Writes a dump named by a fresh dump id into `dump_dir` when the process crashes.
    virtual void InstallCrashHandler(const QString& dump_dir) = 0;
    virtual void RemoveCrashHandler() = 0;
    // The work a crash would be recorded against; -1 when none is open.
    virtual void SetCurrentWorkId(int work_id) = 0;

    // The integration the program uses; replaceable for tests.
    static PlatformIntegration& Instance();
    static void SetInstance(std::unique_ptr<PlatformIntegration> integration);
};

}  // namespace quorvel
