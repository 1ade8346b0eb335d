#include "view/monitor/logcat_rendering_widget.h"

#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>

#include "ui_logcat_rendering_widget.h"

namespace quorvel {

LogcatRenderingWidget::LogcatRenderingWidget() : QWidget(nullptr), ui_(std::make_unique<Ui_LogcatRenderingWidget>()) {
    ui_->setupUi(this);
    QTextCursor cursor = ui_->logcat_et_->textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(40, QTextBlockFormat::FixedHeight);
    format.setBottomMargin(20);
    cursor.setBlockFormat(format);
    ui_->logcat_et_->setTextCursor(cursor);
}

LogcatRenderingWidget::~LogcatRenderingWidget() = default;

void LogcatRenderingWidget::SlReceiveRenderingLog(QString log) {
    QPlainTextEdit* view = ui_->logcat_et_;
    // Whole pages rather than line-by-line trimming keep each append cheap.
    if (view->toPlainText().size() > kMaxShownCharacters) {
        view->clear();
    }
    // At the end, not at the view's cursor: a click or a selection made to read
    // or copy the log moves that one, and the line would land inside the text or
    // replace what was selected.
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(log);
    cursor.insertText(QStringLiteral("\n"));
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

}  // namespace quorvel
