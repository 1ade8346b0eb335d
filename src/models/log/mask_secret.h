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

// At most the first 200 characters of a server's reply, followed by "…" when it
// was longer: what a toast or a log line may show of it. A whole reply can be
// megabytes, and laying out such a text blocks the window.
inline constexpr int kReplyExcerptCharacters = 200;
QString ReplyExcerpt(const QString& reply);

// The text with the value of every JSON member whose name ends in "token" (any
// case) written as "***", also a value cut short by the end of the text: a
// refused or broken reply that reaches a toast or a log line shows no token.
QString MaskTokenValues(const QString& text);

// Replaces the query of every http(s) address in the text by "?…": signed download
// addresses carry their signature there.
QString StripUrlQueries(const QString& text);

}  // namespace quorvel
