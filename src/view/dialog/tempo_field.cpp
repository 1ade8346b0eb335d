#include "view/dialog/tempo_field.h"

#include <QDoubleValidator>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace quorvel {

namespace {
constexpr double kMinBpm = 30.0;
constexpr double kMaxBpm = 400.0;

class BpmValidator : public QDoubleValidator {
public:
    BpmValidator(int decimals, QObject* parent) : QDoubleValidator(kMinBpm, kMaxBpm, decimals, parent) {
        setNotation(QDoubleValidator::StandardNotation);
    }
    void fixup(QString&) const override {}
};
}  // namespace

QString ClampedBpmText(const QString& text) {
    const double bpm = std::clamp(text.toDouble(), kMinBpm, kMaxBpm);
    return QString::number(bpm, 'f', 1);
}

QValidator* NewBpmValidator(int decimals, QObject* parent) { return new BpmValidator(decimals, parent); }

void DropFocusOnEnter(QWidget* editor) {
    auto* enter = new QShortcut(QKeySequence::InsertParagraphSeparator, editor);
    enter->setContext(Qt::WidgetShortcut);
    QObject::connect(enter, &QShortcut::activated, editor, [editor] { editor->clearFocus(); });
}

}  // namespace quorvel
