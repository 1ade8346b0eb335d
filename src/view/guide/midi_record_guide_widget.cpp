/*
 * Leads from a notice to an on-screen keyboard with the first tip, then through the remaining tips
 * one by one. Rejecting the notice opens the keyboard; from there each tip's CloseTip hides it and
 * opens the next, and the last one closes the overlay. While the keyboard is up, its notes are
 * passed to AudioControl as MIDI input.
 */
#include "view/guide/midi_record_guide_widget.h"

#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/guide/function_tip_dialog.h"
#include "view/guide/function_update_dialog.h"
#include "view/piano/roll/keyboard_piano.h"

namespace quorvel {

namespace {

struct Tip {
    const char* title;
    const char* text;
};

// Tips 2 to 4.
const Tip kLaterTips[] = {
    {"点击录制按钮即开始录制", "按钮红白闪烁为2小节等待时间\n按钮及轨道头变红即开始正式录制"},
    {"再次点击即完成录制", "您还可以通过点击空格/播放/\n暂停按键结束录制"},
    {"录制完毕后", "选中音符并点击按钮「Q」\n即可对音符进行量化"},
};

}  // namespace

MidiRecordGuideWidget::MidiRecordGuideWidget(const QPoint& quantize_anchor, const QPoint& record_anchor,
                                             QWidget* parent)
    : GuideOverlay(parent), quantize_anchor_(quantize_anchor), record_anchor_(record_anchor) {
    // The close() after the last tip thus also deletes the overlay.
    setAttribute(Qt::WA_DeleteOnClose);
}

void MidiRecordGuideWidget::StartGuide() {
    show();
    raise();
    auto* notice = new FunctionUpdateDialog(this);
    // QDialog also rejects on Escape by default, the very signal that opens the tips here, so
    // Escape needs handling of its own.
    connect(notice, &QDialog::rejected, this, &MidiRecordGuideWidget::ShowKeyboardTip);
    // Its buttons all lead on to the tips; Escape leaves the guide.
    EndOnEscape(notice);
    notice->show();
}

void MidiRecordGuideWidget::ShowKeyboardTip() {
    keyboard_ = new KeyboardPiano(this);
    EndOnEscape(keyboard_);
    auto* tip = new FunctionTipDialog(
        QStringLiteral("Midi键盘已上线！"),
        QStringLiteral("您可选择插入外接midi键盘或\n点击「视图」-「虚拟键盘」体验（快捷键：%1）")
            .arg(FunctionUpdateDialog::KeyboardShortcutText()),
        1, this);
    tip_ = tip;
    // Closing the keyboard counts as "我知道了" on the first tip only.
    connect(keyboard_, &KeyboardPiano::KeyboardHide, tip, &FunctionTipDialog::CloseTip);
    AudioControl* control = Singleton<AudioControl>::Instance();
    // Both note signals become one MidiInput signal, whose flag is true for a pressed key and
    // false for a released one.
    connect(keyboard_, &KeyboardPiano::NoteOn, control, [control](int pitch) { emit control->MidiInput(pitch, true); });
    connect(keyboard_, &KeyboardPiano::NoteOff, control,
            [control](int pitch) { emit control->MidiInput(pitch, false); });
    connect(tip, &FunctionTipDialog::CloseTip, this, [this, tip] {
        // Hiding the keyboard says KeyboardHide again: the first tip is done with it.
        disconnect(keyboard_, nullptr, tip, nullptr);
        // Were the first tip still connected, this hide would run the lambda again and open tip 2
        // twice.
        keyboard_->hide();
        tip->hide();
        ShowTip(2);
    });
    tip->move(width() / 2 + 260, height() / 2 + 150);
    tip->show();
    keyboard_->show();
}

void MidiRecordGuideWidget::ShowTip(int step) {
    // Valid steps are 2 to 4, read from entries 0 to 2. ShowTip goes on while `step` is below
    // FunctionTipDialog::kSteps, so raising that count needs a new entry here as well.
    const Tip& text = kLaterTips[step - 2];
    auto* tip = new FunctionTipDialog(QString::fromUtf8(text.title), QString::fromUtf8(text.text), step, this);
    tip_ = tip;
    connect(tip, &FunctionTipDialog::CloseTip, this, [this, tip, step] {
        tip->hide();
        if (step < FunctionTipDialog::kSteps) {
            ShowTip(step + 1);
        } else {
            close();
        }
    });
    // Tips 2 and 3 stand by the record anchor, the latter 20 px higher; the last moves to the
    // quantise anchor.
    switch (step) {
    case 2:
        tip->move(record_anchor_.x() - 30, record_anchor_.y() + 40);
        break;
    case 3:
        tip->move(record_anchor_.x() - 30, record_anchor_.y() + 20);
        break;
    default:
        tip->move(quantize_anchor_.x() - 10, quantize_anchor_.y() + 50);
        break;
    }
    tip->show();
}

KeyboardPiano* MidiRecordGuideWidget::keyboard() const { return keyboard_; }

FunctionTipDialog* MidiRecordGuideWidget::current_tip() const { return tip_; }

}  // namespace quorvel
