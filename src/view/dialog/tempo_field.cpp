#include "view/dialog/tempo_field.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace quorvel {

namespace {
constexpr double kMinBpm = 30.0;
constexpr double kMaxBpm = 400.0;
}  // namespace

QString ClampedBpmText(const QString& text) {
    const double bpm = std::clamp(text.toDouble(), kMinBpm, kMaxBpm);
    return QString::number(bpm, 'f', 1);
}

void DropFocusOnEnter(QWidget* editor) {
    auto* enter = new QShortcut(QKeySequence::InsertParagraphSeparator, editor);
    enter->setContext(Qt::WidgetShortcut);
    QObject::connect(enter, &QShortcut::activated, editor, [editor] { editor->clearFocus(); });
}

}  // namespace quorvel
