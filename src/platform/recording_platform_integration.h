/*
 * Stands in for the desktop in tests: requests that would change or show something are mostly
 * written as lines of text into one list, in call order, and the choosers answer with what the
 * test put into the public fields beforehand. Setting the work id, asking for the Desktop folder
 * and taking a crash leave no line.
 */
#pragma once

#include <QStringList>

#include "platform/platform_integration.h"

namespace quorvel {

// Records what the program asked of the platform, for tests.
class RecordingPlatformIntegration : public PlatformIntegration {
public:
    bool RegisterFileAssociation(const QString& program_path, const QString& icon_path) override {
        // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside a path
        // stays as it is.
        calls.append(QStringLiteral("associate %1 %2").arg(program_path, icon_path));
        return true;
    }
    std::optional<CrashRecord> TakePreviousCrash(const QString&) override {
        std::optional<CrashRecord> taken = previous_crash;
        // Cleared after the copy, so a second call answers nothing until the test sets a new
        // crash.
        previous_crash.reset();
        return taken;
    }
    void InstallCrashHandler(const QString& dump_dir) override { calls.append(QStringLiteral("install ") + dump_dir); }
    void RemoveCrashHandler() override { calls.append(QStringLiteral("remove")); }
    // Only the latest id is kept, with no trace of earlier ones.
    void SetCurrentWorkId(int work_id) override { current_work_id = work_id; }

    QString DesktopFolder() override { return desktop_folder; }
    QString GetOpenFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter) override {
        calls.append(QStringLiteral("open %1 %2 %3").arg(caption, folder, filter));
        return open_answer;
    }
    QString GetSaveFileName(QWidget*, const QString& caption, const QString& proposed_path, const QString& filter,
                            const QString& default_suffix) override {
        calls.append(QStringLiteral("save %1 %2 %3 %4").arg(caption, proposed_path, filter, default_suffix));
        return save_answer;
    }

    QString GetExistingDirectory(QWidget*, const QString& caption, const QString& folder) override {
        calls.append(QStringLiteral("folder %1 %2").arg(caption, folder));
        return folder_answer;
    }

    void ShowInFileManager(const QString& path) override { calls.append(QStringLiteral("show ") + path); }

    QStringList calls;
    QString desktop_folder;
    // What the choosers answer; empty stands for a cancelled chooser.
    QString open_answer;
    QString save_answer;
    QString folder_answer;
    std::optional<CrashRecord> previous_crash;
    int current_work_id = -1;
};

}  // namespace quorvel
