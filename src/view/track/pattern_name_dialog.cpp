#include "view/track/pattern_name_dialog.h"

#include <QInputDialog>

namespace quorvel {

void OpenPatternNameDialog(QWidget* parent, const QString& title, const QString& proposed,
                           std::function<void(const QString&)> confirmed) {
    auto* dialog = new QInputDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setLabelText(title);
    dialog->setTextValue(proposed);
    QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
                     [confirmed = std::move(confirmed)](const QString& text) { confirmed(text); });
    dialog->open();
}

}  // namespace quorvel
