/*
 * Lets a test look at what was logged during a scope, through glog or through Qt's message
 * handler. Construction starts the capture and destruction ends it, so the object has to live
 * across the calls under test. The glog lines belong to each object, while the Qt lines sit in one
 * list shared by the whole process.
 */
#pragma once

#include <glog/logging.h>

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::testing {

// Collects the library's glog lines while alive.
class GlogCapture : public google::LogSink {
public:
    GlogCapture() { google::AddLogSink(this); }
    ~GlogCapture() override { google::RemoveLogSink(this); }

    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
              const char* message, size_t message_len) override {
        std::lock_guard<std::mutex> guard(mutex_);
        // The length is passed on because glog doesn't promise a terminating zero.
        lines_.emplace_back(severity, std::string(message, message_len));
    }

    std::vector<std::pair<google::LogSeverity, std::string>> lines() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return lines_;
    }
    int Count(google::LogSeverity severity, const std::string& text) const {
        int count = 0;
        // Reads through lines(), which takes the lock itself; holding mutex_ here as well would
        // deadlock.
        for (const auto& [level, line] : lines()) {
            count += level == severity && line == text;
        }
        return count;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<google::LogSeverity, std::string>> lines_;
};

// Collects Qt debug messages while alive.
class QtMessageCapture {
public:
    QtMessageCapture() { previous_ = qInstallMessageHandler(&QtMessageCapture::Handle); }
    ~QtMessageCapture() {
        qInstallMessageHandler(previous_);
        Lines().clear();
    }
    // Static because Qt takes a plain function pointer, which can't carry an object.
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& message) { Lines().append(message); }
    QtMessageHandler previous_;
};

}  // namespace quorvel::testing
