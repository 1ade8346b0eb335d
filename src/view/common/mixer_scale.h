#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

class FocusClearLineEdit;

// The range every mixer level is held to, in dB.
inline constexpr double kMixerMinDb = -70.0;
inline constexpr double kMixerMaxDb = 6.0;

// Colours the mixer controls share.
inline const QColor kMixerBackground{0x10, 0x12, 0x16};
inline const QColor kMixerGrey{0x53, 0x56, 0x59};
inline const QColor kMixerClipRed{0xD1, 0x3D, 0x19};

// The decibel scale of the fader and the reverb bar: logarithmic below -24 dB,
// linear from -24 dB to 0 dB and steeper from 0 dB to +6 dB, with a notch that
// snaps the few pixels around 0 dB to exactly 0. Each control lays it out over
// its own width.
class DecibelScale {
public:
    // The fader keeps 3 px on the left and room for the clip marker on the right.
    static DecibelScale ForFader(int width);
    static DecibelScale ForReverbBar(int width);

    // Truncated to whole pixels; levels far below the range give 0.
    int PosFromDb(double db) const;
    // Not clamped: positions at or left of 0 give -inf or NaN, see ClampMixerDb.
    double DbFromPos(int x) const;

private:
    DecibelScale(double zero, double upper, double lower) : zero_(zero), upper_(upper), lower_(lower) {}

    double zero_;   // x of 0 dB
    double upper_;  // width of the 0 to +6 dB segment
    double lower_;  // x of -24 dB
};

// Holds a level to [-70, +6] dB; a level that is not a number is the bottom.
double ClampMixerDb(double db);
// The values the controls show and edit: fixed point with one decimal, rounded
// as the history names them.
QString MixerValueText(double value);
// What an inline editor's text reads as: a text that is not a number is 0.
double ReadTypedNumber(const QString& text);
// Opens a control's inline editor on the value, all of it selected.
void OpenMixerEditor(FocusClearLineEdit* editor, double value);
// A control's inline editor, made at its first use: a column of track heads
// holds three controls each, and few of them are ever typed into. The editor
// sits at `geometry` in the control and hands the typed text to `commit`. One
// reaching past the control lies on the control's parent, over the control,
// since the control would cut off what it shows.
FocusClearLineEdit* EnsureMixerEditor(QWidget* control, QPointer<FocusClearLineEdit>& editor, const QRect& geometry,
                                      const std::function<void(const QString&)>& commit);
// Closes the editor (if open) without its text: what it was opened on is gone.
void CancelMixerEditor(FocusClearLineEdit* editor);
// Cuts the editor (if made) off its control, so a focus change while the
// control is torn down does not reach it half destroyed; one on the parent
// goes with the control.
void DetachMixerEditor(QWidget* control, FocusClearLineEdit* editor);

}  // namespace quorvel
