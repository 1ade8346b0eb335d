/*
 * Lets an export go on only once a statement is ticked. The tick box drives StyleAgreeButton,
 * which changes only the agree button's looks; the decision is made in OnAgree, which reads the
 * box at the moment of the press.
 */
#include "view/dialog/export_no_tag_dialog.h"

#include "ui_export_no_tag_dialog.h"
#include "view/common/qv_toast.h"
#include "view/common/dialog_seams.h"
#include "view/util/server_page.h"

namespace quorvel {

ExportNoTagDialog::ExportNoTagDialog() : ui_(std::make_unique<Ui_ExportNoTagDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // toggled fires only on a change, so until the first click the button keeps the look the form
    // gave it.
    connect(ui_->checkBox, &QCheckBox::toggled, this, &ExportNoTagDialog::StyleAgreeButton);
    connect(ui_->btn_1, &QPushButton::clicked, this, [] { OpenServerPage(kStatementPageKey); });
    connect(ui_->btn_2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btn_3, &QPushButton::clicked, this, &ExportNoTagDialog::OnAgree);
}

ExportNoTagDialog::~ExportNoTagDialog() = default;

void ExportNoTagDialog::OnAgree() {
    if (ui_->checkBox->isChecked()) {
        accept();
        return;
    }
    DialogSeams::Get().toast(kToastError, tr("请阅读并勾选责任声明"));
}

// The button is not disabled when unticked: it must still take the press for OnAgree to explain
// the refusal.
void ExportNoTagDialog::StyleAgreeButton(bool ticked) {
    ui_->btn_3->setStyleSheet(ticked ? QStringLiteral("color:white;\nfont-size:14px;\nborder-radius:4px;\n"
                                                      "background-color:#FF3A3A;")
                                     : QStringLiteral("color:#777777;\nfont-size:14px;\nborder-radius:4px;\n"
                                                      "background-color:#282C30;"));
}

}  // namespace quorvel
