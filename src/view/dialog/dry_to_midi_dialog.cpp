/*
 * Wires two small dialogs to their forms. Both turn the cancel button into a rejection; they
 * differ in the other button. DryToMidiDialog passes its option on in a signal from OnStart, while
 * DryLimitDialog yields only a result, so its opener decides what follows.
 */
#include "view/dialog/dry_to_midi_dialog.h"

#include "ui_dry_limit_dialog.h"
#include "ui_dry_to_midi_dialog.h"

namespace quorvel {

namespace {

const QString kDialogStyle = QStringLiteral("QDialog {    background-color: #24282C;}");

}  // namespace

DryToMidiDialog::DryToMidiDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_DryToMidiDialog>()) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(kDialogStyle);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->post_bt, &QPushButton::clicked, this, &DryToMidiDialog::OnStart);
    // Return starts the job: left to Qt, the first auto-default button, "取消", would take it.
    ui_->post_bt->setDefault(true);
}

DryToMidiDialog::~DryToMidiDialog() = default;

void DryToMidiDialog::OnStart() {
    // Emitted before accept, so directly connected receivers run while the dialog is still open;
    // accepting closes it and so leads to its deletion.
    emit StartCovert(ui_->radioButton->isChecked());
    accept();
}

DryLimitDialog::DryLimitDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_DryLimitDialog>()) {
    ui_->setupUi(this);
    setWindowTitle(QStringLiteral("提示"));
    setStyleSheet(kDialogStyle);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->post_bt, &QPushButton::clicked, this, &QDialog::accept);
}

DryLimitDialog::~DryLimitDialog() = default;

}  // namespace quorvel
