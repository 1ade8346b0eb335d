/*
 * Starts a child process, hands it all of its input and collects both output channels. The start
 * and the end each get the full limit, so with 30000 ms a call can last about a minute.
 */
#include "road_process.h"

#include <QProcess>

namespace quorvel::road {

ToolResult RunTool(const QString& program, const QStringList& arguments, int timeout_ms,
                   const QProcessEnvironment& environment, const QByteArray& input) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(timeout_ms)) {
        throw RoadFailure(program + QStringLiteral(" did not start"));
    }
    if (!input.isEmpty()) {
        process.write(input);
    }
    // End of file on stdin: a program that reads its input to the end would otherwise wait until
    // the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished(1000);
        throw RoadFailure(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                          QStringLiteral(" did not end within %1 ms").arg(timeout_ms));
    }
    ToolResult result;
    // A crashed program has no exit code of its own, so it reads as -1.
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

}  // namespace quorvel::road
