/*
 * Fills the table of replaceable functions through which dialogs and message boxes are opened. Get
 * builds the table on first use and hands out the one shared instance, so an entry assigned there
 * serves later callers too; Reset overwrites the whole table. The questions block in exec and
 * return their answer, while the import and tone openers return at once and report through a
 * callback.
 */
#include "view/dialog/dialog_seams.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/dialog/common_confirm_dialog.h"
#include "view/dialog/diagnosis_dialog.h"
#include "view/dialog/export_midi_dialog.h"
#include "view/dialog/import_bgm_dialog.h"
#include "view/dialog/import_midi_dialog.h"
#include "view/dialog/rising_falling_tone_dialog.h"
#include "view/dialog/tempo_dialog_openers.h"

namespace quorvel {
namespace {

// Without parent, as the dialog is made: it centres on the screen.
int AskConfirmOverwrite(QWidget*) { return (new CommonConfirmDialog())->exec() == QDialog::Accepted ? 1 : 0; }

int AskExportHint(QWidget* parent) {
    QMessageBox box(QMessageBox::Information, QObject::tr("导出须知"),
                    QObject::tr("您即将导出的内容由人工智能技术生成，包含了表明其AI来源的显式标识，"
                                "如您需要导出无标识版本，请点击下方按钮进行选择"),
                    QMessageBox::NoButton, parent);
    box.addButton(QObject::tr("导出无AI标识版本"), QMessageBox::RejectRole);
    QPushButton* accept = box.addButton(QObject::tr("直接导出"), QMessageBox::AcceptRole);
    box.exec();
    // The clicked button is compared because exec returns an opaque value for custom buttons.
    // Every outcome but "直接导出" gives 0.
    return box.clickedButton() == accept ? 1 : 0;
}

int AskExportNoTag(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QObject::tr("责任声明"),
                    QObject::tr("您即将导出未标明显式标识AI来源的作品，\n导出即表示您完全同意并遵守以下协议，请阅读并勾选"),
                    QMessageBox::NoButton, parent);
    // The box owns the check box and is itself run again in the loop, so a tick survives from one
    // round to the next.
    auto* agreed = new QCheckBox(QObject::tr("我已阅读并同意"), &box);
    box.setCheckBox(agreed);
    box.addButton(QObject::tr("取消"), QMessageBox::RejectRole);
    QPushButton* accept = box.addButton(QObject::tr("同意并导出"), QMessageBox::AcceptRole);
    // A message box closes on any button; an unticked consent asks again.
    for (;;) {
        box.exec();
        if (box.clickedButton() != accept) {
            return 0;
        }
        if (agreed->isChecked()) {
            return 1;
        }
        // Goes through the table instead of calling ShowToast, so a replaced toast entry is
        // honoured.
        DialogSeams::Get().toast(kToastInfo, QObject::tr("请阅读并勾选责任声明"));
    }
}

QString ChooseExportFolder(const QString& caption) {
    return QFileDialog::getExistingDirectory(nullptr, caption, QString(), QFileDialog::ShowDirsOnly);
}

void ShowToast(int level, const QString& text) { Singleton<QvToast>::Instance()->Show(level, text); }

void OpenImportMidi(QWidget* parent, int kind, const QList<std::shared_ptr<SimpleMidiTrack>>& rows,
                    DialogSeams::MidiImportConfirmed confirmed) {
    auto* dialog = new ImportMidiDialog(kind, parent);
    dialog->SetMidiTracks(rows);
    // Rows and connection must be in place before open, which returns at once. The dialog is also
    // the context object, so the connection ends with it.
    QObject::connect(dialog, &ImportMidiDialog::ConfirmImport, dialog, std::move(confirmed));
    dialog->open();
}

void OpenImportBgm(QWidget* parent, std::function<void(int result)> finished) {
    auto* dialog = new ImportBgmDialog(parent);
    // finished is emitted on rejection too, with 0, so the callback has to look at the result.
    QObject::connect(dialog, &QDialog::finished, dialog, std::move(finished));
    dialog->open();
}

void OpenRisingFallingTone(QWidget* parent, float current, std::function<void(int tone)> changed) {
    // The dialog is given a whole number: 2.4 becomes 2 and 2.6 becomes 3.
    auto* dialog = new RisingFallingToneDialog(qRound(current), parent);
    QObject::connect(dialog, &RisingFallingToneDialog::notifyToneChange, dialog, std::move(changed));
    dialog->open();
}

void RunExportMidiDialog(
    const std::function<void(const QString& file_name, const QString& save_path)>& on_result) {
    auto* dialog = new ExportMidiDialog();
    QObject::connect(dialog, &ExportMidiDialog::postSettingResult, dialog, on_result);
    // Blocks until the dialog is closed, so a result emitted by then has reached on_result before
    // this returns.
    dialog->exec();
}

DialogSeams StandIns() {
    DialogSeams seams;
    seams.confirm_overwrite = AskConfirmOverwrite;
    seams.export_hint = AskExportHint;
    seams.export_no_tag = AskExportNoTag;
    seams.choose_export_folder = ChooseExportFolder;
    seams.toast = ShowToast;
    seams.open_import_midi = OpenImportMidi;
    seams.open_import_bgm = OpenImportBgm;
    seams.open_rising_falling_tone = OpenRisingFallingTone;
    seams.run_export_midi_dialog = RunExportMidiDialog;
    FillTempoDialogOpeners(seams);
    seams.show_network_diagnosis = DiagnosisDialog::Show;
    return seams;
}

}  // namespace

DialogSeams& DialogSeams::Get() {
    static DialogSeams seams = StandIns();
    return seams;
}

// The table is assigned as a whole, so references from Get stay valid while replaced entries are
// dropped.
void DialogSeams::Reset() { Get() = StandIns(); }

}  // namespace quorvel
