#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace quorvel {

// A read-only window of monitor lines.
class AppLogMonitorWidget : public QWidget {
    Q_OBJECT
public:
    AppLogMonitorWidget();

    // Appends the line, clearing the view first when it holds more than 4096
    // characters, and keeps the newest line in view.
    void AppendLine(const QString& msg);
    QString Text() const;

private:
    QPlainTextEdit* log_text_ = nullptr;
};

}  // namespace quorvel
