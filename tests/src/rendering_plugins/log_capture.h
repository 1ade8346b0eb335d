#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quorvel::testing {

// Collects the debug lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }

    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }
    int Count(const QString& text) const {
        int count = 0;
        for (const QString& line : lines()) {
            count += line.contains(text) ? 1 : 0;
        }
        return count;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); }

    QtMessageHandler previous_;
};

}  // namespace quorvel::testing
