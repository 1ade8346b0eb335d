#include "view/dialog/black_user_dialog.h"

#include <QLabel>
#include <QPixmap>

#include "resources/img/image_resources.h"
#include "view/dialog/dialog_form_parts.h"

namespace quorvel {

BlackUserDialog::BlackUserDialog(QWidget* parent) : QDialog(parent) {
    using namespace dialog_form;
    InitImageResources();
    setObjectName(QStringLiteral("quorvel__BlackUserDialog"));
    setWindowTitle(QStringLiteral("BlackUserDialog"));
    resize(400, 361);
    setFixedHeight(361);
    QVBoxLayout* outer = Column(this, "verticalLayout", 0, {});
    QWidget* strip = TitleStrip(this, "widget");
    QHBoxLayout* strip_layout = Row(strip, "horizontalLayout", 0, {16, 0, 0, 0});
    strip_layout->addWidget(TitleLabel(strip, "label_2", QStringLiteral("账号已关闭"), 27));
    outer->addWidget(strip);

    QWidget* body = Body(this, "widget_2");
    QVBoxLayout* body_layout = Column(body, "verticalLayout_2", 0, {});
    QWidget* content = StyledWidget(body, "widget_3");
    content->setFixedHeight(271);
    QVBoxLayout* content_layout = Column(content, "verticalLayout_3", 14, {40, 20, 40, 20});
    auto* letter = new QLabel(QStringLiteral("您好，\n\nQuorvel一直致力于为我们的用户提供优质服务与体验。"
                                             "我们发现您的账号存在异常。为此，我们暂停了您的账户使用。\n\n敬上，\n"
                                             "             Corvane Vireon·Quorvel 开发组"),
                              content);
    letter->setObjectName(QStringLiteral("label"));
    letter->setStyleSheet(QStringLiteral("font-size:10px;\ncolor:#9C9EA0;"));
    letter->setWordWrap(true);
    content_layout->addWidget(letter);
    auto* contact = new QLabel(QStringLiteral("如需疑问，请扫描下方二维码联系我们解决，感谢！"), content);
    contact->setObjectName(QStringLiteral("label_3"));
    contact->setStyleSheet(QStringLiteral("font-size:10px;\nmargin-left:16px;\ncolor:#6F7274;"));
    content_layout->addWidget(contact, 0, Qt::AlignTop);
    auto* code = new QLabel(content);
    code->setObjectName(QStringLiteral("label_4"));
    code->setFixedSize(90, 90);
    code->setPixmap(QPixmap(QStringLiteral(":/img/tips/contact_we_qr")));
    code->setScaledContents(true);
    content_layout->addWidget(code, 0, Qt::AlignHCenter | Qt::AlignTop);
    body_layout->addWidget(content);
    QWidget* button_row = StyledWidget(body, "widget_4");
    QVBoxLayout* button_layout = Column(button_row, "verticalLayout_4", 0, {0, 0, 20, 0});
    QPushButton* post = Button(button_row, "post_bt", QStringLiteral("确定"), {60, 22},
                               QStringLiteral("color:white;\nfont-size:10px;\nborder-radius:4px;\n"
                                              "background-color:#FF3A3A;"));
    button_layout->addWidget(post, 0, Qt::AlignRight);
    body_layout->addWidget(button_row);
    outer->addWidget(body);

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(post, &QPushButton::clicked, this, &BlackUserDialog::onPost);
}

void BlackUserDialog::onPost() { accept(); }

}  // namespace quorvel
