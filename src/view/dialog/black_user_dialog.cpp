#include "view/dialog/black_user_dialog.h"

#include "resources/img/image_resources.h"
#include "ui_black_user_dialog.h"

namespace quorvel {

BlackUserDialog::BlackUserDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_BlackUserDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // The notice's one answer is also Return's: its button takes no Return of its
    // own, so without being the default Return would do nothing.
    ui_->post_bt->setDefault(true);
    connect(ui_->post_bt, &QPushButton::clicked, this, &BlackUserDialog::onPost);
}

BlackUserDialog::~BlackUserDialog() = default;

void BlackUserDialog::onPost() { accept(); }

}  // namespace quorvel
