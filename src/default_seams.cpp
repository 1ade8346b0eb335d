// The host's choices for the seams the views open dialogs through: the real
// dialogs, the guide overlays, the system's browser and process start, the
// application's quit. Every program that links this object has them from its
// start; tests replace single entries.

#include <QProcess>

#include "platform/platform_integration.h"
#include "quorvel_application.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"
#include "view/common/qv_toast.h"
#include "view/dialog/common_confirm_dialog.h"
#include "view/dialog/diagnosis_dialog.h"
#include "view/dialog/export_midi_dialog.h"
#include "view/dialog/import_bgm_dialog.h"
#include "view/dialog/import_midi_dialog.h"
#include "view/dialog/internal_server_sel_dialog.h"
#include "view/dialog/login_new_dialog.h"
#include "view/dialog/preferences_setting_dialog.h"
#include "view/dialog/prompt_dialog_seams.h"
#include "view/dialog/rising_falling_tone_dialog.h"
#include "view/dialog/tempo_dialog_openers.h"
#include "view/dialog/update_version_dialog.h"
#include "view/edit/audio/preferences_dialog_seam.h"
#include "view/guide/guide_seams.h"
#include "view/util/web_link.h"

namespace quorvel {
namespace {

// Without parent, as the dialog is made: it centres on the screen.
int AskConfirmOverwrite(QWidget*) { return (new CommonConfirmDialog())->exec() == QDialog::Accepted ? 1 : 0; }

// Over the dialog that asks, at a size that reads, like the file choosers.
QString ChooseExportFolder(QWidget* parent, const QString& caption, const QString& start_folder) {
    return PlatformIntegration::Instance().GetExistingDirectory(parent, caption, start_folder);
}

void ShowToast(int level, const QString& text) { Singleton<QvToast>::Instance()->Show(level, text); }

void OpenImportMidi(QWidget* parent, int kind, const QList<std::shared_ptr<SimpleMidiTrack>>& rows,
                    DialogSeams::MidiImportConfirmed confirmed) {
    auto* dialog = new ImportMidiDialog(kind, parent);
    dialog->SetMidiTracks(rows);
    QObject::connect(dialog, &ImportMidiDialog::ConfirmImport, dialog, std::move(confirmed));
    dialog->open();
}

void OpenImportBgm(QWidget* parent, std::function<void(int result)> finished) {
    auto* dialog = new ImportBgmDialog(parent);
    QObject::connect(dialog, &QDialog::finished, dialog, std::move(finished));
    dialog->open();
}

void OpenRisingFallingTone(QWidget* parent, float current, std::function<void(int tone)> changed) {
    auto* dialog = new RisingFallingToneDialog(qRound(current), parent);
    QObject::connect(dialog, &RisingFallingToneDialog::notifyToneChange, dialog, std::move(changed));
    dialog->open();
}

void RunExportMidiDialog(
    const std::function<void(const QString& file_name, const QString& save_path)>& on_result) {
    auto* dialog = new ExportMidiDialog();
    QObject::connect(dialog, &ExportMidiDialog::postSettingResult, dialog, on_result);
    dialog->exec();
}

DialogSeams DefaultDialogSeams() {
    DialogSeams seams;
    seams.confirm_overwrite = AskConfirmOverwrite;
    seams.choose_export_folder = ChooseExportFolder;
    seams.toast = ShowToast;
    seams.open_import_midi = OpenImportMidi;
    seams.open_import_bgm = OpenImportBgm;
    seams.open_rising_falling_tone = OpenRisingFallingTone;
    seams.run_export_midi_dialog = RunExportMidiDialog;
    FillPromptDialogSeams(seams);
    FillTempoDialogOpeners(seams);
    FillGuideSeams(seams);
    seams.show_network_diagnosis = DiagnosisDialog::Show;
    seams.update_version_dialog = [](QWidget* parent, const AppVersionInfo& release) -> QDialog* {
        return new UpdateVersionDialog(release, parent);
    };
    seams.browser_login_dialog = [](QWidget* parent) -> QDialog* { return new LoginNewDialog(parent); };
    seams.show_server_choice = [](QWidget*) { (new InternalServerSelDialog())->show(); };
    seams.open_web_page = OpenWebLink;
    seams.start_detached = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    seams.quit_application = QuorvelApplication::QuitApplication;
    return seams;
}

QDialog* CreatePreferencesDialog(int tab) {
    return new PreferencesSettingDialog(nullptr, tab == PreferencesDialogSeam::kDevicesTab);
}

bool WireDefaultSeams() {
    DialogSeams::SetDefaults(DefaultDialogSeams);
    PreferencesDialogSeam::Get().create_dialog = CreatePreferencesDialog;
    return true;
}

// Runs while the program starts, before any view asks for a seam.
[[maybe_unused]] const bool kWired = WireDefaultSeams();

}  // namespace

}  // namespace quorvel
