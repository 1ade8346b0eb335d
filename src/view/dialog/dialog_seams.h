#pragma once

#include <QString>

#include <functional>

class QDialog;
class QLineEdit;
class QWidget;

namespace quorvel {

// How the dialogs area opens the small questions that later dialogs answer. Each
// entry runs its dialog modally over `parent` and returns the dialog's result;
// the dialog that answers a question puts itself in here when it exists, and
// tests put recording fakes in. Until then message boxes with the same texts and
// results serve.
struct DialogSeams {
    // May an existing file of the same name be overwritten? 1 yes, 0 no.
    std::function<int(QWidget* parent)> confirm_overwrite;
    // The notice that the export carries a visible AI label: 1 export as is,
    // 0 export without the label.
    std::function<int(QWidget* parent)> export_hint;
    // The responsibility statement for an export without the label: 1 only when
    // the statement was ticked and accepted, 0 otherwise.
    std::function<int(QWidget* parent)> export_no_tag;
    // The folder the user picks for exports; empty when none was picked.
    std::function<QString(const QString& caption)> choose_export_folder;
    // A toast of `level` (QvToast's levels) with `text`.
    std::function<void(int level, const QString& text)> toast;

    // The tempo dialog "曲速设置" (no parent, deleted when closed) as the tempo
    // lane drives it: its line edit, and ClampBpmText, which clamps the edit to
    // 30..400 and writes it with one decimal.
    struct BpmDialog {
        QDialog* dialog = nullptr;
        QLineEdit* bpm_edit = nullptr;
        std::function<void()> clamp_bpm_text;
    };
    // The time-signature dialog over `parent` with its two edits, and
    // SnapToAllowedValue, which puts the nearest allowed value into an edit.
    struct TimeSignatureDialog {
        QDialog* dialog = nullptr;
        QLineEdit* numerator_edit = nullptr;
        QLineEdit* denominator_edit = nullptr;
        std::function<void(QLineEdit* edit)> snap_to_allowed_value;
    };
    // Empty until the dialogs exist; the lanes then open nothing.
    std::function<BpmDialog()> create_bpm_dialog;
    std::function<TimeSignatureDialog(QWidget* parent)> create_time_signature_dialog;

    static DialogSeams& Get();
    // Puts the message-box stand-ins back.
    static void Reset();
};

}  // namespace quorvel
