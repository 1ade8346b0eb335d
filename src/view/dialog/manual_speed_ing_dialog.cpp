/*
 * Measures a tempo from the user's tapping. Key releases, mouse releases on the pad and clicks of
 * its button all end in Tap, which averages over the time since the first tap and shows the
 * result; Restart clears the count. Return or the confirm button leads to Confirm, which emits
 * SpeedChange and closes the pad, while Escape closes it without a signal. The dialog deletes
 * itself on close, so a caller has to take the tempo from the signal.
 */
#include "view/dialog/manual_speed_ing_dialog.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

#include "resources/img/image_resources.h"
#include "ui_manual_speed_ing_dialog.h"
#include "view/common/command_keys.h"
#include "works/project/load_limits.h"

namespace quorvel {

namespace {

const QString kTapButtonStyle = QStringLiteral(
    "font-size:14px;\ncolor:#ccffffff;\nbackground-color:#35383D;\nborder-radius:4px;");
const QString kTapButtonPressedStyle = QStringLiteral(
    "font-size:14px;\ncolor:#33ffffff;\nbackground-color:#35383D;\nborder-radius:4px;\nborder:1px solid #24282C;");

// The keys that answer the pad as every dialog is answered; all others tap.
bool AnswersThePad(int key) { return IsReturnKey(key) || key == Qt::Key_Escape; }
}  // namespace

ManualSpeedIngDialog::ManualSpeedIngDialog() : QDialog(nullptr), ui_(std::make_unique<Ui_ManualSpeedIngDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog {    background-color: #24282C;}"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // The pad itself takes the keys: no button may swallow Space or answer Return
    // (Return confirms and Escape cancels through the pad's own key handling).
    for (QPushButton* button : {ui_->speed_start_button, ui_->cancel_bt, ui_->post_bt}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    setFocusPolicy(Qt::StrongFocus);
    monotonic_.start();
    clock_ = [this] { return monotonic_.elapsed(); };

    connect(ui_->speed_start_button, &QPushButton::clicked, this, &ManualSpeedIngDialog::Tap);
    connect(ui_->post_bt, &QPushButton::clicked, this, &ManualSpeedIngDialog::Confirm);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
    Restart();
}

ManualSpeedIngDialog::~ManualSpeedIngDialog() = default;

void ManualSpeedIngDialog::Restart() {
    tempo_ = 0.0f;
    taps_ = 0;
    ui_->speed_text->setText(QStringLiteral("0.0"));
}

// The count before this tap equals the number of intervals: with taps 500 ms apart, the fifth
// finds taps_ at 4 and 2000 ms elapsed, so 4 / 2.0 * 60 gives 120.0. The first tap only sets the
// start time and leaves the tempo alone.
void ManualSpeedIngDialog::Tap() {
    if (taps_ == 0) {
        first_tap_ms_ = clock_();
    }
    const qint64 elapsed_ms = clock_() - first_tap_ms_;
    if (taps_ > 0) {
        // Two taps in one millisecond divide by zero: an unbounded tempo, shown as the top.
        tempo_ = static_cast<float>(taps_) / (static_cast<float>(elapsed_ms) / 1000.0f) * 60.0f;
        // Only the shown text is held to the bounds here; tempo_ keeps the raw value until Confirm
        // clamps it.
        if (tempo_ > LoadLimits::kMaxBpm) {
            ui_->speed_text->setText(QStringLiteral("400"));
        } else if (tempo_ < LoadLimits::kMinBpm) {
            ui_->speed_text->setText(QStringLiteral("30"));
        } else {
            ui_->speed_text->setText(QString::number(tempo_, 'f', 1));
        }
    }
    ++taps_;
    update();
}

void ManualSpeedIngDialog::Confirm() {
    // Without a measured interval tempo_ is still 0, so the lower bound is what gets reported.
    tempo_ = std::clamp(tempo_, LoadLimits::kMinBpm, LoadLimits::kMaxBpm);
    // The round trip through text leaves one decimal, as on the display: 123.456 goes out as
    // 123.5.
    emit SpeedChange(QString::number(tempo_, 'f', 1).toFloat());
    reject();
}

void ManualSpeedIngDialog::ShowPressed(bool pressed) {
    ui_->speed_start_button->setStyleSheet(pressed ? kTapButtonPressedStyle : kTapButtonStyle);
}

void ManualSpeedIngDialog::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (IsReturnKey(event->key())) {
        Confirm();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (!event->isAutoRepeat()) {
        ShowPressed(true);
    }
    event->accept();
}

void ManualSpeedIngDialog::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends repeated releases, so only the real one counts and holding a key is a
    // single tap. Return and Escape are left out here as well, since their press has already
    // answered the pad.
    if (!event->isAutoRepeat() && !AnswersThePad(event->key())) {
        ShowPressed(false);
        Tap();
    }
    event->accept();
}

void ManualSpeedIngDialog::mousePressEvent(QMouseEvent* event) {
    ShowPressed(true);
    event->accept();
}

void ManualSpeedIngDialog::mouseReleaseEvent(QMouseEvent* event) {
    ShowPressed(false);
    Tap();
    event->accept();
}

void ManualSpeedIngDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
    setFocus();
}

}  // namespace quorvel
