#include "view/dialog/create_agreement1_dialog.h"

#include <QCheckBox>
#include <QLabel>

#include "resources/img/image_resources.h"
#include "view/dialog/dialog_form_parts.h"

namespace quorvel {

CreateAgreement1Dialog::CreateAgreement1Dialog(QWidget* parent) : QDialog(parent) {
    using namespace dialog_form;
    InitImageResources();
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("quorvel__CreateAgreement1Dialog"));
    setWindowTitle(QStringLiteral("CreateAgreement1Dialog"));
    setFixedSize(360, 260);
    QVBoxLayout* outer = Column(this, "verticalLayout", 0, {});
    auto* title = new QLabel(QStringLiteral("Corvane Vireon·Quorvel"), this);
    title->setObjectName(QStringLiteral("label"));
    title->setFixedHeight(30);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:white;\nfont-size:12px;\nbackground-color:#1C1F22;\n"
                                        "border-top-left-radius:4px;\nborder-top-right-radius:4px;"));
    outer->addWidget(title);
    QWidget* body = Body(this, "widget");
    QVBoxLayout* body_layout = Column(body, "verticalLayout_2", 0, {});
    QWidget* content = StyledWidget(body, "widget_2");
    QVBoxLayout* content_layout = Column(content, "verticalLayout_3", 46, {40, 20, 40, 0});
    auto* notice = new QLabel(
        QStringLiteral("请注意：您的实名注册手机号将被记录，仅当用户通过本软件歌声深度合成技术制作违法或不良内容时，"
                       "本系统为履行如实记录及举报义务时所用，不会侵犯正常使用者隐私。根据法律规定，"
                       "您的作品应当在显著位置标明其所使用的深度合成技术。"),
        content);
    notice->setObjectName(QStringLiteral("label_2"));
    notice->setStyleSheet(QStringLiteral("font-size:12px;\ncolor:white;"));
    notice->setWordWrap(true);
    content_layout->addWidget(notice);
    not_show_cb_ = new QCheckBox(QStringLiteral("下次不再提醒"), content);
    not_show_cb_->setObjectName(QStringLiteral("not_show_cb"));
    not_show_cb_->setStyleSheet(NoticeCheckBoxStyle());
    content_layout->addWidget(not_show_cb_);
    body_layout->addWidget(content);
    QWidget* button_row = StyledWidget(body, "widget_3");
    button_row->setFixedHeight(60);
    QVBoxLayout* button_layout = Column(button_row, "verticalLayout_4", 0, {0, 0, 20, 0});
    post_bt_ = Button(button_row, "post_bt", QStringLiteral("我已知悉"), {60, 20},
                      QStringLiteral("font-size:10px;\ncolor:white;\nbackground-color:#FF3A3A;\n"
                                     "border: 0.2px solid #1FFFFFFF;\nborder-radius:4px;"));
    button_layout->addWidget(post_bt_, 0, Qt::AlignRight);
    body_layout->addWidget(button_row);
    outer->addWidget(body);

    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(post_bt_, &QPushButton::clicked, this, &CreateAgreement1Dialog::OnPost);
}

void CreateAgreement1Dialog::OnPost() {
    // Accept first: the flag is recorded while the dialog still exists, and the
    // caller's exec has its result either way.
    accept();
    if (not_show_cb_->isChecked()) {
        emit haveShowClick();
    }
}

}  // namespace quorvel
