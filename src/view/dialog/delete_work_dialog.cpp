#include "view/dialog/delete_work_dialog.h"

#include <QCheckBox>
#include <QLabel>

#include "resources/img/image_resources.h"
#include "view/dialog/dialog_form_parts.h"

namespace quorvel {

DeleteWorkDialog::DeleteWorkDialog(QWidget* parent) : QDialog(parent) {
    using namespace dialog_form;
    InitImageResources();
    setObjectName(QStringLiteral("quorvel__DeleteWorkDialog"));
    setFixedSize(360, 180);
    QVBoxLayout* outer = Column(this, "verticalLayout", 0, {});
    auto* title = new QLabel(QStringLiteral("删除工程"), this);
    title->setObjectName(QStringLiteral("title_"));
    title->setFixedSize(360, 30);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:12px;\ncolor:white;\nbackground-color:#1C1F22;\n"
                                        "border-top-left-radius:4px;\nborder-top-right-radius:4px;"));
    outer->addWidget(title);
    QWidget* body = StyledWidget(this, "dialag_frame_",
                                 QStringLiteral("background-color:#24282C;\nborder-bottom-left-radius:4px;\n"
                                                "border-bottom-right-radius:4px;"));
    QVBoxLayout* column = Column(body, "verticalLayout_2", 16, {40, 24, 0, 19});
    auto* tip = new QLabel(QStringLiteral("您确定要删除选中的工程记录吗？"), body);
    tip->setObjectName(QStringLiteral("top_tip_"));
    tip->setStyleSheet(QStringLiteral("font-size:12px;\ncolor:white;\nbackground-color:transparent;"));
    column->addWidget(tip);
    delete_cbx_ = new QCheckBox(QStringLiteral("  同时删除本地文件"), body);
    delete_cbx_->setObjectName(QStringLiteral("delete_cbx_"));
    delete_cbx_->setStyleSheet(QStringLiteral(
        "QCheckBox{color:white;font-size:12px;background-color:transparent;}\n"
        "QCheckBox::indicator{width:16px;height:16px;}\n"
        "QCheckBox::indicator:unchecked{image:url(:/img/home/default_cbx);}\n"
        "QCheckBox::indicator:checked{image:url(:/img/tips/cb_checked_corvane);}"));
    column->addWidget(delete_cbx_);
    column->addStretch();
    QWidget* button_row = StyledWidget(body, "button_row_", QStringLiteral("background-color:transparent;"));
    QHBoxLayout* buttons = Row(button_row, "horizontalLayout", 20, {0, 0, 19, 0});
    buttons->addStretch();
    const QString style = QStringLiteral(
        "color:white;\nfont-size:12px;\nborder:1px solid #1FFFFFFF;\nborder-radius:4px;\nbackground-color:%1;");
    QPushButton* cancel = Button(button_row, "cancel_btn_", QStringLiteral("取消"), {60, 22},
                                 style.arg(QLatin1String("#282C30")));
    QPushButton* ok = Button(button_row, "ok_btn_", QStringLiteral("确认"), {60, 22}, style.arg(QLatin1String("#FF3A3A")));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addWidget(button_row);
    outer->addWidget(body);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool DeleteWorkDialog::IsDeleteLocalFiles() const { return delete_cbx_->isChecked(); }

void DeleteWorkDialog::OnMakeSure() { accept(); }

void DeleteWorkDialog::OnCancel() { reject(); }

}  // namespace quorvel
