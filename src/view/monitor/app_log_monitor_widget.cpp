/*
 * Shows log lines in a read-only text view that fills a dark panel. The constructor builds the
 * view, and AppendLine then writes to its document and scrolls down to the new text.
 */
#include "view/monitor/app_log_monitor_widget.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int kMaxCharacters = 4096;
}

AppLogMonitorWidget::AppLogMonitorWidget() {
    setObjectName(QStringLiteral("quorvel__AppLogMonitorWidget"));
    setWindowTitle(QStringLiteral("AppLogMonitorWidget"));
    resize(540, 700);
    setMinimumSize(540, 700);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget"));
    panel->setStyleSheet(QStringLiteral("background-color:#24282C;"));
    outer->addWidget(panel);
    auto* inner = new QVBoxLayout(panel);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    log_text_ = new QPlainTextEdit(panel);
    log_text_->setObjectName(QStringLiteral("log_text"));
    log_text_->setReadOnly(true);
    log_text_->setStyleSheet(QStringLiteral("font-size:12px;color:white;"));
    inner->addWidget(log_text_);
}

void AppLogMonitorWidget::AppendLine(const QString& msg) {
    // An empty document already counts one character, its final paragraph separator, hence the -
    // 1. The check comes before the insert, so 4096 characters stay and the new line goes past the
    // limit; at 4097 the view is emptied first.
    if (log_text_->document()->characterCount() - 1 > kMaxCharacters) {
        log_text_->clear();
    }
    // At the end, not at the view's cursor, which a click or a selection moves.
    QTextCursor end(log_text_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(msg + QLatin1Char('\n'));
    repaint();
    // The insert went through a separate cursor, so the view's own is moved here, which also drops
    // a selection.
    log_text_->moveCursor(QTextCursor::End);
    log_text_->verticalScrollBar()->setValue(log_text_->verticalScrollBar()->maximum());
}

QString AppLogMonitorWidget::Text() const {
    return log_text_->toPlainText();
}

}  // namespace quorvel
