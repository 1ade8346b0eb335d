#include "view/dialog/common_confirm_dialog.h"

#include <QLabel>

#include "view/dialog/dialog_form_parts.h"

namespace quorvel {

CommonConfirmDialog::CommonConfirmDialog() : QDialog(nullptr) {
    using namespace dialog_form;
    setObjectName(QStringLiteral("quorvel__CommonConfirmDialog"));
    setFixedSize(340, 146);
    setStyleSheet(QStringLiteral("background-color:#1C1F22;"));
    QVBoxLayout* outer = Column(this, "verticalLayout", 0, {});
    QWidget* body = StyledWidget(this, "widget",
                                 QStringLiteral("background-color:#24282C;\nborder:none;\n"
                                                "border-bottom-left-radius:4px;\nborder-bottom-right-radius:4px;"));
    body->setMaximumWidth(340);
    QVBoxLayout* body_layout = Column(body, "verticalLayout_2", 0, {});
    QWidget* message = StyledWidget(body, "widget_2");
    message->setFixedHeight(100);
    auto* message_layout = new QHBoxLayout(message);
    message_layout->setObjectName(QStringLiteral("horizontalLayout"));
    label_2_ = new QLabel(QStringLiteral("已存在同名文件，是否进行覆盖？"), message);
    label_2_->setObjectName(QStringLiteral("label_2"));
    label_2_->setStyleSheet(QStringLiteral("color:white;"));
    message_layout->addWidget(label_2_, 0, Qt::AlignHCenter);
    body_layout->addWidget(message);
    QWidget* button_row = StyledWidget(body, "widget_3", QStringLiteral("border:none;"));
    button_row->setFixedHeight(54);
    QHBoxLayout* buttons = Row(button_row, "horizontalLayout_10", 6, {0, 0, 24, 24});
    const QString style = QStringLiteral("color:white;\nfont-size:10px;\nborder-radius:4px;\nbackground-color:%1;");
    cancel_bt_ = Button(button_row, "cancel_bt", QStringLiteral("取消"), {60, 22}, style.arg(QLatin1String("#282C30")));
    post_bt_ = Button(button_row, "post_bt", QStringLiteral("确认"), {60, 22}, style.arg(QLatin1String("#FF3A3A")));
    buttons->addWidget(cancel_bt_);
    buttons->addWidget(post_bt_);
    body_layout->addWidget(button_row, 0, Qt::AlignRight | Qt::AlignVCenter);
    outer->addWidget(body);

    setWindowTitle(QStringLiteral("提示"));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(cancel_bt_, &QPushButton::clicked, this, &QDialog::reject);
    connect(post_bt_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace quorvel
