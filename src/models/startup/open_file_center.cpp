/*
 * Keeps a small text file in a per-user folder through which one process leaves text for another.
 * WriteFile replaces the content, ReadFile returns it and RemoveFile deletes the file. They share
 * one QFile, which each call opens and closes itself, so no handle stays open between calls.
 */
#include "models/startup/open_file_center.h"

#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

#include "models/log/log_line.h"

namespace quorvel {

OpenFileCenter::OpenFileCenter() {
    file_.setFileName(HandOverPath());
}

OpenFileCenter::~OpenFileCenter() {
    file_.close();
    QV_DEBUG(LOG_CAT_APP) << "open file center destroy";
}

QString OpenFileCenter::InstanceDir() {
    // The runtime folder is the user's own (mode 0700): another user's editor can
    // neither hold this user's lock nor hand this user a path.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    dir += QStringLiteral("/quorvel");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

QString OpenFileCenter::HandOverPath() {
    return InstanceDir() + QDir::separator() + QStringLiteral("temp_open_file");
}

bool OpenFileCenter::FileExists() {
    const bool exists = file_.exists();
    QV_DEBUG(LOG_CAT_APP) << "open file center file exist: " << exists;
    return exists;
}

QString OpenFileCenter::ReadFile() {
    if (!file_.open(QIODevice::ReadOnly)) {
        // A missing or unreadable file gives the same empty text as an empty file; FileExists
        // tells a missing one apart.
        return QString();
    }
    const QString text = QString::fromUtf8(file_.readAll());
    file_.close();
    return text;
}

void OpenFileCenter::WriteFile(const QString& text) {
    // Truncate drops the former text, so a short path leaves no tail of a longer one behind.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    QTextStream stream(&file_);
    stream.setEncoding(QStringConverter::Utf8);
    stream << text;
    // The stream buffers its text and is destroyed only after the file is closed, so it must be
    // flushed here.
    stream.flush();
    file_.close();
}

void OpenFileCenter::RemoveFile() {
    if (!file_.exists()) {
        return;
    }
    file_.close();
    const bool removed = file_.remove();
    QV_DEBUG(LOG_CAT_APP) << "open file center delete file: " << removed;
}

}  // namespace quorvel
