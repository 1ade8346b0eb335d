/*
 * Shortens or masks tokens, addresses and server replies before they are shown or logged. The
 * functions work on plain text and return a new string, so a broken or truncated reply can be
 * passed as well.
 */
#include "models/log/mask_secret.h"

#include <QRegularExpression>

namespace quorvel {

QString MaskSecret(const QString& value) {
    return value.isEmpty() ? QStringLiteral("<empty>") : QStringLiteral("***");
}

QString RedactUrl(const QString& url) {
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    const QString path = query < 0 ? url : url.left(query);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString redacted = slash < 0 ? QStringLiteral("***") : path.left(slash + 1) + QStringLiteral("***");
    if (query >= 0) {
        redacted += QLatin1Char('?') + QChar(0x2026);
    }
    return redacted;
}

QString RedactedLength(const QString& text) {
    return QStringLiteral("<redacted len=%1>").arg(text.size());
}

QString ReplyExcerpt(const QString& reply) {
    if (reply.size() <= kReplyExcerptCharacters) {
        return reply;
    }
    qsizetype cut = kReplyExcerptCharacters;
    if (reply.at(cut - 1).isHighSurrogate()) {
        --cut;  // never half a character
    }
    return reply.left(cut) + QChar(0x2026);
}

QString MaskTokenValues(const QString& text) {
    // Group 1 keeps the member name and the opening quote. The rest steps over escaped characters
    // and stops before the closing quote, so "accessToken":"a\"b" becomes "accessToken":"***".
    static const QRegularExpression value(QStringLiteral(R"(("[^"\\]*token"\s*:\s*")(?:[^"\\]|\\.)*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    result.replace(value, QStringLiteral("\\1***"));
    return result;
}

QString StripUrlQueries(const QString& text) {
    // Group 1 is the address up to its "?"; the dropped part runs to the next blank or quote, so
    // the text around the address stays.
    static const QRegularExpression query(QStringLiteral(R"((https?://[^\s?#"']*)\?[^\s"']*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    result.replace(query, QStringLiteral("\\1?") + QChar(0x2026));
    return result;
}

}  // namespace quorvel
