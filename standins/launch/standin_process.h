#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

namespace quorvel::standin {

// What the test launchers of the stand-ins share: starting one as a child that
// gets SIGTERM if the starting thread dies, reading the port it prints, stopping
// it, and reading its JSON-lines record.

// The port the started program printed on its first line; 0 when it did not
// start or printed no port within the time, with the reason on stderr (prefixed
// by `who`). The process is left stopped then.
int StartAndReadPort(QProcess& process, const QString& program, const QStringList& arguments, const char* who);

// SIGTERM, then SIGKILL if it does not end in time.
void StopProcess(QProcess& process);

// The objects of a JSON-lines file, oldest first; lines that are no object are skipped.
QList<QJsonObject> ReadJsonLines(const QString& path);

}  // namespace quorvel::standin
