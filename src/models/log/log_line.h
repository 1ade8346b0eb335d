#pragma once

#include <QDebug>
#include <QThread>

// Debug lines: "[category][qualified::Function:line][ThreadId0x…]" and then the
// streamed parts, written through the default category without blanks between
// parts. Start-up switches the default category off once the program is up, so
// these lines are for early start-up and for runs with the category enabled.
#define LOG_CAT_APP "LOG_CAT_APP"
#define LOG_CAT_CREATE "LOG_CAT_CREATE"
#define LOG_CAT_DATABASE "LOG_CAT_DATABASE"
#define LOG_CAT_IMG "LOG_CAT_IMG"
#define LOG_CAT_JSON "LOG_CAT_JSON"
#define LOG_CAT_NETWORK "LOG_CAT_NETWORK"
#define LOG_CAT_RENDERING "LOG_CAT_RENDERING"
#define LOG_CAT_SINGER "LOG_CAT_SINGER"
#define LOG_CAT_WORK "LOG_CAT_WORK"

namespace quorvel::log {

// "bool quorvel::A::B(int) const" → "quorvel::A::B"; lambdas keep the compiler's
// name of their call operator.
QByteArray QualifiedFunctionName(const char* pretty_function);

// Writes the bracketed head into `stream` and returns it ready for the parts.
QDebug StartLine(QDebug stream, const char* category, const char* pretty_function, int line);

}  // namespace quorvel::log

#define QV_LOG_AT(level, category) \
    ::quorvel::log::StartLine(QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).level(), category, Q_FUNC_INFO, __LINE__)
#define QV_DEBUG(category) QV_LOG_AT(debug, category)
#define QV_INFO(category) QV_LOG_AT(info, category)
#define QV_WARNING(category) QV_LOG_AT(warning, category)
#define QV_CRITICAL(category) QV_LOG_AT(critical, category)
