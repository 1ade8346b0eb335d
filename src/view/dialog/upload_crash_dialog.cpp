#include "view/dialog/upload_crash_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QUrl>

#include "models/provider/model_provider.h"
#include "resources/img/image_resources.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/dialog/dialog_form_parts.h"
#include "view/util/web_link.h"

namespace quorvel {

namespace {

constexpr char kCrashGroup[] = "crash_with_log";

QString ButtonStyle(const char* background) {
    return QStringLiteral("color:white;\nfont-size:10px;\nbackground-color:%1;\nborder: 0.2px solid #1FFFFFFF;\n"
                          "border-radius:4px;")
        .arg(QLatin1String(background));
}

}  // namespace

UploadCrashDialog::UploadCrashDialog(const QString& dump_id, int work_id, QWidget* parent)
    : QDialog(parent), dump_id_(dump_id), work_id_(work_id) {
    using namespace dialog_form;
    InitImageResources();
    setObjectName(QStringLiteral("quorvel__UploadCrashDialog"));
    setWindowTitle(QStringLiteral("UploadCrashDialog"));
    setFixedSize(360, 260);
    QVBoxLayout* outer = Column(this, "verticalLayout", 0, {});
    QWidget* strip = TitleStrip(this, "widget");
    QHBoxLayout* strip_layout = Row(strip, "horizontalLayout", 0, {16, 0, 0, 0});
    QPushButton* close = Button(strip, "close_bt", QString(), {10, 10}, QStringLiteral("border:none;"));
    close->setIcon(QIcon(QStringLiteral(":/img/tips/close")));
    close->setIconSize({16, 16});
    strip_layout->addWidget(close);
    strip_layout->addWidget(TitleLabel(strip, "label", QStringLiteral("Corvane Vireon·Quorvel 问题日志上传"), 26));
    outer->addWidget(strip);

    QWidget* body = Body(this, "widget_2");
    QVBoxLayout* body_layout = Column(body, "verticalLayout_2", 0, {});
    QWidget* content = StyledWidget(body, "widget_3");
    content->setFixedHeight(170);
    QVBoxLayout* content_layout = Column(content, "verticalLayout_3", 16, {40, 24, 40, 26});
    auto* text = new QLabel(QStringLiteral("我们检测到了 Corvane Vireon·Quorvel 的意外退出，请确认允许将问题日志发送给开发组，"
                                           "用于帮助我们排查原因，修复问题并改进软件。"),
                            content);
    text->setObjectName(QStringLiteral("label_2"));
    text->setStyleSheet(QStringLiteral("color:white;\nfont-size:12px;"));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    content_layout->addWidget(text);
    upload_project_cb_ = new QCheckBox(QStringLiteral("同时上传工程文件，以便更快的修复问题"), content);
    upload_project_cb_->setObjectName(QStringLiteral("upload_project_cb"));
    no_rem_cb_ = new QCheckBox(QStringLiteral("下次不再提醒"), content);
    no_rem_cb_->setObjectName(QStringLiteral("no_rem_cb"));
    for (QCheckBox* box : {upload_project_cb_, no_rem_cb_}) {
        box->setChecked(true);
        box->setStyleSheet(NoticeCheckBoxStyle());
        content_layout->addWidget(box);
    }
    body_layout->addWidget(content);
    QWidget* button_row = StyledWidget(body, "widget_4");
    QHBoxLayout* buttons = Row(button_row, "horizontalLayout_2", 20, {17, 0, 20, 0});
    QPushButton* open_log = Button(button_row, "open_log_bt", QStringLiteral("查看日志"), {70, 20}, ButtonStyle("#282C30"));
    QPushButton* cancel = Button(button_row, "cancel_bt", QStringLiteral("拒绝"), {60, 20}, ButtonStyle("#282C30"));
    QPushButton* post = Button(button_row, "post_bt", QStringLiteral("允许"), {60, 20}, ButtonStyle("#FF3A3A"));
    buttons->addWidget(open_log, 0, Qt::AlignLeft);
    buttons->addStretch();
    buttons->addWidget(cancel, 0, Qt::AlignRight);
    buttons->addWidget(post);
    body_layout->addWidget(button_row);
    outer->addWidget(body);

    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(open_log, &QPushButton::clicked, this, &UploadCrashDialog::onOpenLog);
    connect(post, &QPushButton::clicked, this, &UploadCrashDialog::onPost);
    connect(cancel, &QPushButton::clicked, this, &UploadCrashDialog::onCancel);
    connect(close, &QPushButton::clicked, this, &UploadCrashDialog::onCancel);
}

void UploadCrashDialog::onOpenLog() {
    const QString folder = DataPaths::SubDir(QStringLiteral("win"));
    OpenWithSystem(QUrl::fromLocalFile(folder), QDir::toNativeSeparators(folder));
}

void UploadCrashDialog::onPost() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bus->SetSetting(kCrashGroup, "cl_is_nr_show_upload_crash_tips", no_rem_cb_->isChecked());
    bus->SetSetting(kCrashGroup, "cl_is_upload_crash_pro_file", upload_project_cb_->isChecked());
    accept();
}

void UploadCrashDialog::onCancel() {
    Singleton<ModelProvider>::Instance()->SetSetting(kCrashGroup, "cl_latest_crash_dump_id", QString());
    reject();
}

}  // namespace quorvel
