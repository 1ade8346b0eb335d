#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace quorvel::test {

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until `done` holds or the time is up; returns `done()`.
inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Counts the paints of the widgets it is installed on as an event filter.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

// Points the per-user data and runtime folders into a fresh temporary folder for
// the life of the object.
class ScopedDataRoot {
public:
    ScopedDataRoot() {
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/share")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", (dir_.path() + QStringLiteral("/run")).toUtf8());
        QDir().mkpath(dir_.path() + QStringLiteral("/run"));
        QFile::setPermissions(dir_.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Path() const { return dir_.path(); }
    QString DataRoot() const { return dir_.path() + QStringLiteral("/share/Brisel/Quorvel3"); }

private:
    QTemporaryDir dir_;
};

}  // namespace quorvel::test
