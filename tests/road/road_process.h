#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace quorvel::road {

// A wait that ran out or a step that found the editor not as a person would:
// it ends the road, named after the step it happened in.
struct RoadFailure : std::runtime_error {
    explicit RoadFailure(const QString& what) : std::runtime_error(what.toStdString()) {}
};

struct ToolResult {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end, bounded; a program that does not start or does not
// end in time is a failure.
ToolResult RunTool(const QString& program, const QStringList& arguments, int timeout_ms,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                   const QByteArray& input = QByteArray());

}  // namespace quorvel::road
