#include "view/track/pattern_name_dialog.h"

#include "view/common/op_edit_dialog.h"

namespace quorvel {

void OpenPatternNameDialog(QWidget* parent, const QString& title, const QString& proposed,
                           std::function<void(const QString&)> confirmed) {
    auto* dialog = new OpEditDialog(parent);
    dialog->SetTitle(title);
    dialog->SetContent(proposed);
    QObject::connect(dialog, &OpEditDialog::ConfirmContent, dialog,
                     [confirmed = std::move(confirmed)](const QString& content) { confirmed(content); });
    dialog->open();
}

}  // namespace quorvel
