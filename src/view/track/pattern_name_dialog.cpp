/*
 * Passes title, proposed text and callback on to the text-entry seam if one is set; the callback
 * is moved, not copied.
 */
#include "view/track/pattern_name_dialog.h"

#include "view/common/dialog_seams.h"

namespace quorvel {

void OpenPatternNameDialog(QWidget* parent, const QString& title, const QString& proposed,
                           std::function<void(const QString&)> confirmed) {
    if (const auto& edit = DialogSeams::Get().edit_text) {
        edit(parent, {title, QString(), proposed}, std::move(confirmed));
    }
}

}  // namespace quorvel
