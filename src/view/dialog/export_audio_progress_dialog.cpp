/*
 * Shows how an export stands and forwards a cancel to AudioControl. SetState and SetProgress write
 * to the same text label and bring the strip up when it is hidden. A left click on the cancel
 * label, caught by eventFilter, Escape and a window close all end in CancelExport. The flag
 * canceled_ then keeps the strip hidden until SetState receives kPreparing.
 */
#include "view/dialog/export_audio_progress_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include "resources/img/image_resources.h"
#include "util/singleton.h"
#include "ui_export_audio_progress_dialog.h"
#include "view/edit/audio/audio_control.h"

namespace quorvel {
namespace {

const char* StateImage(int state) {
    switch (state) {
        case ExportAudioProgressDialog::kPreparing:
            return ":img/tips/export_audio1";
        case ExportAudioProgressDialog::kExporting:
            return ":img/tips/export_audio2";
        case ExportAudioProgressDialog::kFailed:
            return ":img/tips/export_audio3";
        case ExportAudioProgressDialog::kWriting:
            return ":img/tips/export_audio4";
        // For an unknown state the null makes SetState keep the picture loaded last.
        default:
            return nullptr;
    }
}

}  // namespace

ExportAudioProgressDialog::ExportAudioProgressDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_ExportAudioProgressDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    state_image_ = std::make_unique<QImage>();
    state_image_->setDevicePixelRatio(devicePixelRatioF());
    ui_->shut_down_label->installEventFilter(this);
    // This only hides the strip and cancels nothing; the next SetState or SetProgress shows it
    // again.
    connect(ui_->close_bt, &QPushButton::clicked, this, &QWidget::hide);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
}

ExportAudioProgressDialog::~ExportAudioProgressDialog() {
    // Set first, so that a SetProgress call arriving during destruction returns before it touches
    // ui_.
    destroying_ = true;
    state_image_.reset();
    ui_.reset();
}

void ExportAudioProgressDialog::SetState(int state) {
    if (canceled_) {
        // After a cancel, late reports of the stopped export end here; kPreparing marks a new
        // export and lifts the block.
        if (state != kPreparing) {
            hide();
            return;
        }
        canceled_ = false;
    }
    ui_->shut_down_label->setVisible(state != kWriting);
    QString text;
    if (const char* image = StateImage(state)) {
        state_image_->load(QString::fromLatin1(image));
        // load replaces the image together with its pixel ratio, so the ratio has to be set again
        // after each load.
        state_image_->setDevicePixelRatio(devicePixelRatioF());
    }
    switch (state) {
        case kPreparing:
            text = tr("正在准备导出......");
            break;
        case kExporting:
            text = tr("正在导出（%1%）").arg(progress_);
            break;
        case kFailed:
            text = tr("导出失败，请重新尝试");
            break;
        case kWriting:
            text = tr("导出完成,文件写入中...请稍等");
            break;
        default:
            break;
    }
    ui_->tips_content_label->setText(text);
    ui_->tips_icon_label->setPixmap(QPixmap::fromImage(*state_image_));
    if (isHidden()) {
        show();
    }
    // Placed only after the new text is set, because sizeHint depends on it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(PlaceOn(screen->availableGeometry().size(), sizeHint()));
    }
}

QPoint ExportAudioProgressDialog::PlaceOn(const QSize& available, const QSize& hint) {
    // Centred across the width and around three quarters of the height: 1920 x 1040 with a hint of
    // 200 x 40 gives 960 - 100 = 860 and 780 - 20 = 760.
    const float x = static_cast<float>(available.width()) * 0.5f - static_cast<float>(hint.width()) * 0.5f;
    const float y = static_cast<float>(available.height()) * 0.75f - static_cast<float>(hint.height()) * 0.5f;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

void ExportAudioProgressDialog::SetProgress(int percent) {
    if (destroying_) {
        return;
    }
    progress_ = percent;
    ShowExportingText();
    if (isHidden() && !canceled_) {
        show();
    }
}

void ExportAudioProgressDialog::ShowExportingText() {
    ui_->tips_content_label->setText(tr("正在导出（%1%）").arg(progress_));
}

void ExportAudioProgressDialog::CancelExport() {
    // Set before the calls below, so a SetProgress arriving during them cannot show the strip
    // again.
    canceled_ = true;
    AudioControl* control = Singleton<AudioControl>::Instance();
    control->RequestRenderingShutdown();
    control->CancelExport();
    hide();
}

bool ExportAudioProgressDialog::eventFilter(QObject* object, QEvent* event) {
    if (ui_ != nullptr && object == ui_->shut_down_label) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            CancelExport();
            return true;
        }
        return false;
    }
    return QDialog::eventFilter(object, event);
}

void ExportAudioProgressDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    CancelIfOffered();
    event->accept();
}

void ExportAudioProgressDialog::closeEvent(QCloseEvent* event) {
    // The owner closes the strip for good through accept and reject, which send
    // no close event here.
    CancelIfOffered();
    event->ignore();
}

void ExportAudioProgressDialog::CancelIfOffered() {
    // isVisible is false while kWriting hides the label and also while the strip itself is hidden,
    // so neither case triggers a cancel.
    if (ui_->shut_down_label->isVisible()) {
        CancelExport();
    }
}

}  // namespace quorvel
