/*
 * Paints one fixed-size dialog that moves from idle through diagnosing to done. Mouse release and
 * Return both lead to PressShownButton, which starts the run and the frame timer; each tick then
 * asks for a repaint. paintEvent does more than draw: it counts the frames in frame_, moves state_
 * to kDone and stops the timer, so the spinning phase advances only while the dialog gets painted.
 */
#include "view/dialog/diagnosis_dialog.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "models/monitor/diagnosis_center.h"
#include "resources/img/image_resources.h"
#include "util/singleton.h"
#include "view/common/command_keys.h"

namespace quorvel {

namespace {
constexpr int kFrameMs = 50;
const QColor kButtonColor(0xFF, 0x3A, 0x3A);

void FillButton(QPainter& painter, const QRect& button, const QString& text) {
    QPainterPath path;
    path.addRoundedRect(button, 5, 5);
    painter.fillPath(path, kButtonColor);
    painter.drawText(button, Qt::AlignCenter, text);
}

QFont SizedFont(const QFont& base, int pixels) {
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}
}  // namespace

DiagnosisDialog::DiagnosisDialog(QWidget* parent, std::function<void()> start_diagnosis)
    : QDialog(parent), start_diagnosis_(std::move(start_diagnosis)), timer_(new QTimer(this)) {
    InitImageResources();
    if (!start_diagnosis_) {
        start_diagnosis_ = [] { Singleton<DiagnosisCenter>::Instance()->StartDiagnosis(); };
    }
    setObjectName(QStringLiteral("quorvel__DiagnosisDialog"));
    // The painted positions are absolute, so the size has to stay fixed: a button ends at 260 + 80
    // = 340 and 130 + 30 = 160, 20 px from the right and bottom edges.
    setFixedSize(360, 180);
    setWindowTitle(tr("网络诊断"));
    setStyleSheet(QStringLiteral("QDialog {    background-color: #24282C;}"));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void DiagnosisDialog::Show(QWidget* parent) {
    auto* dialog = new DiagnosisDialog(parent);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void DiagnosisDialog::CloseDiagnosis() { accept(); }

void DiagnosisDialog::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DiagnosisDialog::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Both rectangles are equal, so the state and not the position tells which button was hit.
    if ((state_ == kIdle && start_button_.contains(at)) || (state_ == kDone && done_button_.contains(at))) {
        PressShownButton();
    }
}

// The painted buttons are no push buttons QDialog could make its default, so
// Return is pressed here; Escape stays QDialog's rejection.
void DiagnosisDialog::keyPressEvent(QKeyEvent* event) {
    if (IsReturnKey(event->key())) {
        PressShownButton();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DiagnosisDialog::PressShownButton() {
    // While diagnosing neither branch applies, so a second press cannot start another run.
    if (state_ == kIdle) {
        start_diagnosis_();
        state_ = kDiagnosing;
        timer_->start(kFrameMs);
        update();
    } else if (state_ == kDone) {
        CloseDiagnosis();
    }
}

void DiagnosisDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    switch (state_) {
        case kIdle:
            PaintIdle(painter);
            break;
        case kDiagnosing:
            PaintDiagnosing(painter);
            break;
        default:
            PaintDone(painter);
            break;
    }
}

void DiagnosisDialog::PaintIdle(QPainter& painter) {
    frame_ = 0;
    painter.drawText(QRect(0, 0, 360, 160), Qt::AlignCenter, tr("如连续合成失败，可使用此工具尝试进行修复诊断"));
    FillButton(painter, start_button_, tr("开始诊断"));
}

void DiagnosisDialog::PaintDiagnosing(QPainter& painter) {
    painter.drawText(QRect(0, 45, 360, 45), Qt::AlignCenter, tr("诊断中"));
    painter.setPen(QPen(QColor(0x66, 0x66, 0x66), 8));
    painter.drawEllipse(QPoint(180, 120), 20, 20);
    // The arc spans 72 of 360 degrees and advances 36 degrees a frame, so one turn takes 10
    // frames, about half a second at 50 ms.
    painter.setPen(QPen(Qt::white, 8));
    // Angles in sixteenths of a degree; negative turns clockwise.
    painter.drawArc(QRect(160, 100, 40, 40), -36 * static_cast<int>(frame_ % 20) * 16, 72 * 16);
    // The 100th paint, after about 5 s of ticks, ends the spinning. The timer must keep running
    // here, because its next tick paints the done page in place of the ring.
    if (++frame_ >= kFrames) {
        state_ = kDone;
    }
}

void DiagnosisDialog::PaintDone(QPainter& painter) {
    timer_->stop();
    // The sizes below are all derived from this saved font, so only the pixel size changes between
    // the texts.
    const QFont base = painter.font();
    painter.setFont(SizedFont(base, 14));
    painter.drawText(QPoint(40, 60), tr("诊断结果："));
    painter.setFont(SizedFont(base, 12));
    painter.drawText(QRect(40, 70, 280, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     tr("网络问题已完成检测，关闭当前窗口进行重试"));
    FillButton(painter, done_button_, tr("知道了"));
    painter.drawPixmap(QRect(24, 100, 14, 14), QIcon(QStringLiteral(":/img/tips/info_tips")).pixmap(14, 14));
    painter.setFont(SizedFont(base, 10));
    painter.drawText(QRect(40, 100, 360, 20), Qt::AlignLeft | Qt::AlignTop,
                     tr("如重试未成功可前往【菜单栏-帮助-用户反馈】反馈本次诊断数据"));
}

}  // namespace quorvel
