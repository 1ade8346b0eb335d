#pragma once

#include <QString>

namespace quorvel {

// What a log line shows in place of a token, key or signature.
QString MaskSecret(const QString& value);

// An address fit for a log line: the query dropped (shown as "?…") and the last
// path segment, where login calls carry their token, replaced by "***".
QString RedactUrl(const QString& url);

// "<redacted len=N>": what a log line shows of a body that carries tokens.
QString RedactedLength(const QString& text);

// Replaces the query of every http(s) address in the text by "?…": signed download
// addresses carry their signature there.
QString StripUrlQueries(const QString& text);

}  // namespace quorvel
