#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace quorvel {

// A form value percent-encoded so that one form decoding gives it back: every
// byte but A-Z a-z 0-9 - . _ ~ becomes %XX, blanks and "+" included (a plain "+"
// would decode to a blank). A "%" followed by two hex digits is kept as it is, so
// values that carry escapes already (the signature) keep them.
QByteArray EncodeFormValue(const QString& value);

// "key=value&key=value" in the map's key order, keys and values encoded alike.
QByteArray EncodeFormBody(const QVariantMap& fields);

}  // namespace quorvel
