/*
 * Builds percent-encoded form text: the body encoder passes each key and value to the value
 * encoder, which walks the UTF-8 bytes and either copies or escapes them.
 */
#include "models/network/http/form_encoding.h"

namespace quorvel {

namespace {

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

QByteArray EncodeFormValue(const QString& value) {
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = value.toUtf8();
    QByteArray encoded;
    encoded.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // "%2F" is copied whole, while "%zz" or "5%" has its percent sign escaped to "%25"; the
        // length test keeps both look-aheads inside the array.
        if (c == '%' && i + 2 < bytes.size() && IsHexDigit(bytes[i + 1]) && IsHexDigit(bytes[i + 2])) {
            encoded.append(bytes.constData() + i, 3);
            i += 2;
        } else if (IsUnreserved(c)) {
            encoded.append(c);
        } else {
            // Unsigned, so that a byte such as 0xC3 indexes the table with 12 and 3 instead of a
            // negative number.
            const auto byte = static_cast<unsigned char>(c);
            encoded.append('%');
            encoded.append(kHex[byte >> 4]);
            encoded.append(kHex[byte & 0x0f]);
        }
    }
    return encoded;
}

QByteArray EncodeFormBody(const QVariantMap& fields) {
    QByteArray body;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        // True for the first field only, since even an empty pair leaves "=" behind.
        if (!body.isEmpty()) {
            body.append('&');
        }
        body.append(EncodeFormValue(it.key()));
        body.append('=');
        body.append(EncodeFormValue(it.value().toString()));
    }
    return body;
}

}  // namespace quorvel
