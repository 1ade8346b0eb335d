/*
 * Holds one file open for the recorder's lifetime and appends calls to it as compact JSON lines.
 * With an empty path, or when opening fails, fd_ stays -1 and Record does nothing.
 */
#include "call_recorder.h"

#include <QJsonDocument>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel::standin {

CallRecorder::CallRecorder(const QString& path) : path_(path) {
    if (!path_.isEmpty()) {
        fd_ = ::open(path_.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
}

CallRecorder::~CallRecorder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void CallRecorder::Record(const QJsonObject& call) {
    if (fd_ < 0) {
        return;
    }
    QByteArray line = QJsonDocument(call).toJson(QJsonDocument::Compact);
    line.append('\n');
    // Held over the whole loop: write may take only part of the line, and another thread's line
    // must not land in between.
    std::lock_guard<std::mutex> guard(mutex_);
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(left));
        if (written <= 0) {
            return;
        }
        data += written;
        left -= written;
    }
}

}  // namespace quorvel::standin
