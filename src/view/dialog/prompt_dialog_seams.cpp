/*
 * Supplies the callbacks through which a caller can open prompts and help windows without naming
 * their classes. FillPromptDialogSeams binds each one to a lambda or to a helper above it. Dialogs
 * built without a parent get one from AttachTo before they run, while the others take it in their
 * constructor. Calls that use exec block until the user answers; about and the text entry return
 * at once, and the singing-method callback only creates its dialog.
 */
#include "view/dialog/prompt_dialog_seams.h"

#include "view/dialog/about_qv_dialog.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/export_hint_dialog.h"
#include "view/dialog/export_no_tag_dialog.h"
#include "view/dialog/feedback_dialog.h"
#include "view/dialog/op_edit_dialog.h"
#include "view/dialog/save_tips_dialog.h"
#include "view/dialog/shortcut_key_show_dialog.h"
#include "view/dialog/sing_method_dialog.h"

namespace quorvel {
namespace {

// The dialogs made without a parent still belong to the window that asked: they
// centre over it and hand the keys back to it when they close.
void AttachTo(QDialog* dialog, QWidget* parent) {
    if (parent != nullptr) {
        // The one-argument setParent would reset the window flags and embed the dialog in the
        // parent; passing its own flags keeps it a separate window.
        dialog->setParent(parent, dialog->windowFlags());
    }
}

template <typename Notice>
int RunNotice(QWidget* parent) {
    // The notice lives on the stack, so Notice must not be a type that deletes itself on closing.
    Notice notice;
    AttachTo(&notice, parent);
    return notice.exec() == QDialog::Accepted ? 1 : 0;
}

// A cancel (Escape) is neither export: only the labelled button asks for the
// version without the label.
int RunExportHint(QWidget* parent) {
    ExportHintDialog notice;
    AttachTo(&notice, parent);
    switch (notice.exec()) {
    case QDialog::Accepted:
        return DialogSeams::kExportWithLabel;
    case ExportHintDialog::kWithoutLabel:
        return DialogSeams::kExportWithoutLabel;
    default:
        return DialogSeams::kCancel;
    }
}

template <typename Window>
void RunOwnWindow(QWidget* parent) {
    // Nothing here deletes the window: Window has to set WA_DeleteOnClose itself, as
    // ShortcutKeyShowDialog does.
    auto* window = new Window();
    AttachTo(window, parent);
    window->exec();
}

}  // namespace

void FillPromptDialogSeams(DialogSeams& seams) {
    // The prompt deletes itself on closing, yet the answer survives: QDialog::exec reads the
    // result before it deletes the dialog.
    seams.ask_save = [](QWidget* parent) { return (new SaveTipsDialog(parent))->exec(); };
    seams.sing_method_dialog = []() -> QDialog* { return new SingMethodDialog(); };
    seams.export_hint = RunExportHint;
    seams.export_no_tag = RunNotice<ExportNoTagDialog>;
    seams.show_about = [](QWidget* parent) { (new AboutQvDialog(parent))->show(); };
    seams.show_feedback = RunOwnWindow<FeedbackDialog>;
    seams.show_shortcut_keys = RunOwnWindow<ShortcutKeyShowDialog>;
    seams.edit_text = [](QWidget* parent, const DialogSeams::TextEntry& entry,
                         std::function<void(const QString&)> confirmed) {
        auto* dialog = new OpEditDialog(parent);
        dialog->SetTitle(entry.title);
        if (!entry.hint.isEmpty()) {
            dialog->SetHint(entry.hint);
        }
        // An empty content is still set; only an absent one leaves the field as the dialog made
        // it.
        if (entry.content.has_value()) {
            dialog->SetContent(*entry.content);
        }
        dialog->SetRefusal(entry.refusal);
        // open returns before the user answers, so the callback is moved into the connection,
        // which ends with the dialog.
        QObject::connect(dialog, &OpEditDialog::ConfirmContent, dialog,
                         [confirmed = std::move(confirmed)](const QString& content) { confirmed(content); });
        dialog->open();
    };
}

}  // namespace quorvel
