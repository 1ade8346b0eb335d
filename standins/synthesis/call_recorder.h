#pragma once

#include <QJsonObject>
#include <QString>

#include <mutex>

namespace quorvel::standin {

// Appends one JSON object per call, one line each, to the recording file. Every
// line is written whole with a single write, so a reader never sees half of it.
class CallRecorder {
public:
    // An empty path records nothing.
    explicit CallRecorder(const QString& path);
    ~CallRecorder();
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    bool IsOpen() const { return fd_ >= 0 || path_.isEmpty(); }
    void Record(const QJsonObject& call);

private:
    QString path_;
    int fd_ = -1;
    std::mutex mutex_;
};

}  // namespace quorvel::standin
