#pragma once

#include <QString>

#include <functional>

class QDialog;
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
    // The confirmation of a singing-method switch, built without parent and
    // deleting itself when closed, with the signals SaveInfo(bool) and
    // CreatePatternToSaveInfo(bool); the caller runs it with exec. Empty until
    // that dialog exists: no switch is confirmed then.
    std::function<QDialog*()> sing_method_dialog;

    static DialogSeams& Get();
    // Puts the message-box stand-ins back.
    static void Reset();
};

}  // namespace quorvel
