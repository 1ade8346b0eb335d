#pragma once

#include <QString>

class QAbstractButton;
class QObject;
class QValidator;
class QWidget;

namespace quorvel {

// The rule the tempo fields share: the text read as a number (0 when it is not
// one), held to 30..400 and written with one decimal, so 120 shows as "120.0".
QString ClampedBpmText(const QString& text);

// Numbers from 30 to 400 with at most `decimals` digits after the point. It never
// rewrites the text itself (Qt's own fixup would turn a shown "95.5" into "1e+02"
// when decimals is 0): leaving the field runs ClampedBpmText instead.
QValidator* NewBpmValidator(int decimals, QObject* parent);

// Enter and Return inside `editor` only take its focus away, so leaving the field
// is the one place its value is committed.
void DropFocusOnEnter(QWidget* editor);
// As DropFocusOnEnter, then presses `confirm`: in a dialog, Return commits the
// field and confirms what it holds, as the confirming button does.
void ConfirmOnEnter(QWidget* editor, QAbstractButton* confirm);

}  // namespace quorvel
