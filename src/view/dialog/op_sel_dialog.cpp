#include "view/dialog/op_sel_dialog.h"

#include <QLabel>

#include "view/dialog/dialog_form_parts.h"

namespace quorvel {

OpSelDialog::OpSelDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent), title_(title), text_(text) {
    using namespace dialog_form;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("quorvel__OpSelDialog"));
    resize(360, 180);
    setMinimumSize(360, 180);
    setMaximumWidth(386);
    QVBoxLayout* outer = Column(this, "verticalLayout", 0, {});
    QWidget* strip = StyledWidget(this, "widget",
                                  QStringLiteral("border-top-left-radius:4px;\nborder-top-right-radius:4px;\n"
                                                 "background-color:#1C1F22;"));
    strip->setFixedHeight(30);
    Row(strip, "horizontalLayout_2", 0, {16, 0, 0, 0});
    op_title_ = new QLabel(title_, strip);
    op_title_->setObjectName(QStringLiteral("op_title"));
    op_title_->setFixedSize(360, 30);
    op_title_->setStyleSheet(QStringLiteral("color:#ffffff;\nfont-size:12px;\npadding-right:26px;"));
    op_title_->setAlignment(Qt::AlignCenter);
    strip->layout()->addWidget(op_title_);
    outer->addWidget(strip);

    QWidget* body = StyledWidget(this, "op_content_widget",
                                 QStringLiteral("border-bottom-left-radius:4px;\nborder-bottom-right-radius:4px;\n"
                                                "background-color:#24282C;"));
    QVBoxLayout* body_layout = Column(body, "verticalLayout_2", 0, {});
    op_content_ = new QLabel(text_, body);
    op_content_->setObjectName(QStringLiteral("op_content"));
    op_content_->setMinimumHeight(90);
    op_content_->setStyleSheet(QStringLiteral(
        "color:#ffffff;\nfont-size:12px;\nmargin-top:24px;\nmargin-left:40px;\nmargin-right:40px;\nmargin-bottom:24px;"));
    op_content_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    op_content_->setWordWrap(true);
    body_layout->addWidget(op_content_);
    QWidget* bottom = StyledWidget(body, "op_bottom_widget");
    bottom->setMinimumHeight(60);
    QHBoxLayout* buttons = Row(bottom, "horizontalLayout", 20, {0, 0, 20, 0});
    buttons->addStretch();
    cancel_bt_ = Button(bottom, "cancel_bt", QStringLiteral("取消"), {60, 22},
                        QStringLiteral("border-radius:4px;\nbackground-color:#282C30;\ncolor:#ffffff;\nfont-size:10px;"));
    cancel_bt_->setAutoDefault(true);
    confirm_bt_ = Button(bottom, "confirm_bt", QStringLiteral("确定"), {60, 22},
                         QStringLiteral("border-radius:4px;\nbackground-color:#FF3A3A;\ncolor:#ffffff;\nfont-size:10px;"));
    buttons->addWidget(cancel_bt_);
    buttons->addWidget(confirm_bt_);
    body_layout->addWidget(bottom, 0, Qt::AlignRight | Qt::AlignVCenter);
    outer->addWidget(body);

    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(cancel_bt_, &QPushButton::clicked, this, &OpSelDialog::cancel);
    connect(confirm_bt_, &QPushButton::clicked, this, &OpSelDialog::confirm);
}

void OpSelDialog::confirm() { accept(); }

void OpSelDialog::cancel() { reject(); }

}  // namespace quorvel
