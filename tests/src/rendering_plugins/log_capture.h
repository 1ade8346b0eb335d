#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace quorvel::testing {

// Collects the debug lines written while it lives, from whichever thread: the
// scheduler and the tasks log on threads of their own.
class LogCapture {
public:
    LogCapture() {
        {
            std::lock_guard<std::mutex> guard(mutex());
            collected().clear();
        }
        previous_ = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }

    // A copy of the lines so far.
    static QStringList lines() {
        std::lock_guard<std::mutex> guard(mutex());
        return collected();
    }
    int Count(const QString& text) const {
        int count = 0;
        for (const QString& line : lines()) {
            count += line.contains(text) ? 1 : 0;
        }
        return count;
    }

private:
    static QStringList& collected() {
        static QStringList lines;
        return lines;
    }
    static std::mutex& mutex() {
        static std::mutex lock;
        return lock;
    }
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard<std::mutex> guard(mutex());
        collected().append(text);
    }

    QtMessageHandler previous_;
};

}  // namespace quorvel::testing
