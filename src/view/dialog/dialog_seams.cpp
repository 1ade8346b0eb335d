#include "view/dialog/dialog_seams.h"

#include <QFileDialog>

#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/dialog/common_confirm_dialog.h"
#include "view/dialog/prompt_dialog_seams.h"
#include "view/dialog/track_dialog_stand_ins.h"

namespace quorvel {
namespace {

// Without parent, as the dialog is made: it centres on the screen.
int AskConfirmOverwrite(QWidget*) { return (new CommonConfirmDialog())->exec() == QDialog::Accepted ? 1 : 0; }

QString ChooseExportFolder(const QString& caption) {
    return QFileDialog::getExistingDirectory(nullptr, caption, QString(), QFileDialog::ShowDirsOnly);
}

void ShowToast(int level, const QString& text) { Singleton<QvToast>::Instance()->Show(level, text); }

DialogSeams StandIns() {
    DialogSeams seams;
    seams.confirm_overwrite = AskConfirmOverwrite;
    seams.choose_export_folder = ChooseExportFolder;
    seams.toast = ShowToast;
    seams.open_import_midi = OpenImportMidiStandIn;
    seams.open_import_bgm = OpenImportBgmStandIn;
    seams.open_rising_falling_tone = OpenRisingFallingToneStandIn;
    FillPromptDialogSeams(seams);
    return seams;
}

}  // namespace

DialogSeams& DialogSeams::Get() {
    static DialogSeams seams = StandIns();
    return seams;
}

void DialogSeams::Reset() { Get() = StandIns(); }

}  // namespace quorvel
