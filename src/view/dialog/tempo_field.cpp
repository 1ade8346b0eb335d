/*
 * Builds the shared pieces of a BPM entry field: a validator that limits typing, a formatter that
 * clamps what was typed, and a shortcut that turns Enter into a loss of focus.
 */
#include "view/dialog/tempo_field.h"

#include <QAbstractButton>
#include <QDoubleValidator>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

#include "works/project/load_limits.h"

namespace quorvel {

namespace {

class BpmValidator : public QDoubleValidator {
public:
    BpmValidator(int decimals, QObject* parent)
        : QDoubleValidator(LoadLimits::kMinBpm, LoadLimits::kMaxBpm, decimals, parent) {
        // The default scientific notation would also accept exponents such as "1e2".
        setNotation(QDoubleValidator::StandardNotation);
    }
    void fixup(QString&) const override {}
};
}  // namespace

QString ClampedBpmText(const QString& text) {
    const double bpm = std::clamp<double>(text.toDouble(), LoadLimits::kMinBpm, LoadLimits::kMaxBpm);
    return QString::number(bpm, 'f', 1);
}

QValidator* NewBpmValidator(int decimals, QObject* parent) { return new BpmValidator(decimals, parent); }

void DropFocusOnEnter(QWidget* editor) { ConfirmOnEnter(editor, nullptr); }

void ConfirmOnEnter(QWidget* editor, QAbstractButton* confirm) {
    auto* enter = new QShortcut(QKeySequence::InsertParagraphSeparator, editor);
    enter->setContext(Qt::WidgetShortcut);
    QPointer<QAbstractButton> button(confirm);
    QObject::connect(enter, &QShortcut::activated, editor, [editor, button] {
        // Focus goes first: the focus-out handler commits the text before the click can read it.
        editor->clearFocus();
        if (button != nullptr) {
            button->click();
        }
    });
}

}  // namespace quorvel
