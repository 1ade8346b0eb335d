#pragma once

#include "platform/platform_integration.h"

namespace quorvel {

// The association as a freedesktop MIME type and desktop entry under the user's
// data folder; the crash handler as a signal handler that writes its dump with
// async-signal-safe calls only.
class LinuxPlatformIntegration : public PlatformIntegration {
public:
    static constexpr const char kMimeType[] = "application/x-quorvel-project";
    static constexpr const char kProgId[] = "QuorvelFile";

    ~LinuxPlatformIntegration() override;

    bool RegisterFileAssociation(const QString& program_path, const QString& icon_path) override;
    std::optional<CrashRecord> TakePreviousCrash(const QString& dump_dir) override;
    void InstallCrashHandler(const QString& dump_dir) override;
    void RemoveCrashHandler() override;
    void SetCurrentWorkId(int work_id) override;
    QString DesktopFolder() override;
    QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& proposed_path, const QString& filter,
                            const QString& default_suffix) override;
    QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& folder) override;

    void ShowInFileManager(const QString& path) override;

    // The desktop entry's Exec value for a program path (quoted by the rules of
    // desktop entries, so blanks and quotes survive).
    static QString ExecLine(const QString& program_path);

private:
    bool installed_ = false;
};

}  // namespace quorvel
