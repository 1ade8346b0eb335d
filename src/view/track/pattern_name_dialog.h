#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

// Opens the one-line name entry (the text-entry seam) over `parent`, non-blocking:
// titled `title`, filled with `proposed` all selected and focused; `confirmed` gets
// the text the user confirms, never called on cancel. Nothing opens without the seam.
void OpenPatternNameDialog(QWidget* parent, const QString& title, const QString& proposed,
                           std::function<void(const QString&)> confirmed);

}  // namespace quorvel
