#pragma once

#include <QString>

class QWidget;

namespace quorvel {

// The rule the tempo fields share: the text read as a number (0 when it is not
// one), held to 30..400 and written with one decimal, so 120 shows as "120.0".
QString ClampedBpmText(const QString& text);

// Enter and Return inside `editor` only take its focus away, so leaving the field
// is the one place its value is committed.
void DropFocusOnEnter(QWidget* editor);

}  // namespace quorvel
