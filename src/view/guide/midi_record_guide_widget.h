#pragma once

#include <QPoint>
#include <QPointer>

#include "view/guide/guide_overlay.h"

namespace quorvel {

class FunctionTipDialog;
class KeyboardPiano;

// The MIDI-recording guide: the "功能更新" notice, then the on-screen keyboard
// with four numbered tips at the record button (B) and the quantise button (A).
// It paints nothing but still takes every press; it deletes itself when done.
// Escape, wherever it is pressed while the guide shows, ends it.
class MidiRecordGuideWidget : public GuideOverlay {
    Q_OBJECT
public:
    MidiRecordGuideWidget(const QPoint& quantize_anchor, const QPoint& record_anchor, QWidget* parent);

    KeyboardPiano* keyboard() const;
    FunctionTipDialog* current_tip() const;

    void StartGuide();
    void ShowKeyboardTip();

private:
    void ShowTip(int step);

    QPoint quantize_anchor_;
    QPoint record_anchor_;
    QPointer<KeyboardPiano> keyboard_;
    QPointer<FunctionTipDialog> tip_;
};

}  // namespace quorvel
