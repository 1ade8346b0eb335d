#pragma once

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

// What the program asks of the desktop it runs on: the project-file association
// a crash handler, the Desktop folder, the file choosers and the file manager. One implementation per platform, and a recording fake.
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

    // The user's Desktop folder: where file choosers start by default.
    virtual QString DesktopFolder() = 0;
    // The project file choosers; an empty text when the user cancels.
    virtual QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) = 0;
    // The save chooser opens in the folder of `proposed_path` with its file name
    // in the name field.
    virtual QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& proposed_path,
                                    const QString& filter, const QString& default_suffix) = 0;
    // The folder chooser of the exports and jobs, opening in `folder`.
    virtual QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& folder) = 0;

    // Shows a file selected in the desktop's file manager (a folder: the folder
    // itself); when no file manager answers, the folder opens with the desktop's
    // default handler.
    virtual void ShowInFileManager(const QString& path) = 0;

    // The integration the program uses; replaceable for tests.
    static PlatformIntegration& Instance();
    static void SetInstance(std::unique_ptr<PlatformIntegration> integration);
};

}  // namespace quorvel
