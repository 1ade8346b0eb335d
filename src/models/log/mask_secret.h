#pragma once

#include <QString>

namespace quorvel {

// What a log line shows in place of a token, key or signature.
QString MaskSecret(const QString& value);

// Replaces the query of every http(s) address in the text by "?…": signed download
// addresses carry their signature there.
QString StripUrlQueries(const QString& text);

}  // namespace quorvel
