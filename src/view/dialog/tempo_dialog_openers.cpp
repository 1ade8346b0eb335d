/*
 * Supplies the seams that open the tempo, time signature and manual speed test dialogs. The first
 * two only create a dialog and return it with its fields and the functions that correct them,
 * leaving the caller to show it; the third shows its dialog itself.
 */
#include "view/dialog/tempo_dialog_openers.h"

#include <QLineEdit>

#include "view/dialog/bpm_setting_dialog.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/manual_speed_test_dialog.h"
#include "view/dialog/time_signature_setting_dialog.h"

namespace quorvel {

namespace {

DialogSeams::BpmDialog CreateBpmDialog() {
    auto* dialog = new BPMSettingDialog();
    // The field is found by object name, so renaming it in the form would make this null. The
    // lambda holds a plain pointer and must not outlive the dialog.
    return {dialog, dialog->findChild<QLineEdit*>(QStringLiteral("bpm_et_")), [dialog] { dialog->ClampBpmText(); }};
}

DialogSeams::TimeSignatureDialog CreateTimeSignatureDialog(QWidget* parent) {
    auto* dialog = new TimeSignatureSettingDialog(parent);
    return {dialog, dialog->numerator_edit(), dialog->denominator_edit(), [dialog] { dialog->ClampNumerator(); },
            [dialog] { dialog->SnapToAllowedValue(); }};
}

void ShowManualSpeedTest(QWidget* parent, bool update_select_start) {
    auto* dialog = new ManualSpeedTestDialog(parent);
    dialog->show();
    // show does not block, so the option is updated on a dialog already open.
    if (update_select_start) {
        dialog->UpdateSelectStartOption();
    }
}

}  // namespace

void FillTempoDialogOpeners(DialogSeams& seams) {
    seams.create_bpm_dialog = CreateBpmDialog;
    seams.create_time_signature_dialog = CreateTimeSignatureDialog;
    seams.show_manual_speed_test = ShowManualSpeedTest;
}

}  // namespace quorvel
