#include "models/log/log_line.h"

#include <cstring>

namespace quorvel::log {

QByteArray QualifiedFunctionName(const char* pretty_function) {
    const QByteArray text(pretty_function);
    // The parameter list is the last parenthesised group at nesting depth 0; what
    // follows it can only be qualifiers such as "const".
    int depth = 0;
    qsizetype params_open = -1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char c = text[i];
        if (c == ')') {
            ++depth;
        } else if (c == '(') {
            --depth;
            if (depth == 0) {
                params_open = i;
                break;
            }
        }
    }
    if (params_open < 0) {
        return text;
    }
    // The name starts after the last blank that is outside any brackets.
    int nesting = 0;
    qsizetype start = 0;
    for (qsizetype i = params_open - 1; i >= 0; --i) {
        const char c = text[i];
        if (c == ')' || c == '>' || c == ']') {
            ++nesting;
        } else if (c == '(' || c == '<' || c == '[') {
            --nesting;
        } else if (c == ' ' && nesting == 0) {
            start = i + 1;
            break;
        }
    }
    return text.mid(start, params_open - start);
}

QDebug StartLine(QDebug stream, const char* category, const char* pretty_function, int line) {
    stream.nospace().noquote();
    stream << '[' << category << ']' << '[' << QualifiedFunctionName(pretty_function) << ':' << line << ']'
           << "[ThreadId" << static_cast<const void*>(QThread::currentThreadId()) << ']';
    return stream.quote();
}

}  // namespace quorvel::log
