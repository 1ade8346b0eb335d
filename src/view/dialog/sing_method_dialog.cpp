#include "view/dialog/sing_method_dialog.h"

#include <QButtonGroup>

#include "resources/img/image_resources.h"
#include "ui_sing_method_dialog.h"

namespace quorvel {

SingMethodDialog::SingMethodDialog() : ui_(std::make_unique<Ui_SingMethodDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setStyleSheet(QStringLiteral("QDialog {    background-color: #24282C;}"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // A lone auto-exclusive radio button can be clicked off again; in an exclusive
    // group it stays chosen, so the option is reported once.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(ui_->radioButton);
    connect(ui_->radioButton, &QRadioButton::toggled, this, &SingMethodDialog::CreatePatternToSaveInfo);
    connect(ui_->post_bt, &QPushButton::clicked, this, [this] {
        emit SaveInfo(true);
        accept();
    });
    connect(ui_->cancel_bt, &QPushButton::clicked, this, [this] {
        emit SaveInfo(false);
        reject();
    });
}

SingMethodDialog::~SingMethodDialog() = default;

}  // namespace quorvel
