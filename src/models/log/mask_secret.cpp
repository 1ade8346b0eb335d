#include "models/log/mask_secret.h"

#include <QRegularExpression>

namespace quorvel {

QString MaskSecret(const QString& value) {
    return value.isEmpty() ? QStringLiteral("<empty>") : QStringLiteral("***");
}

QString StripUrlQueries(const QString& text) {
    static const QRegularExpression query(QStringLiteral(R"((https?://[^\s?#"']*)\?[^\s"']*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    result.replace(query, QStringLiteral("\\1?") + QChar(0x2026));
    return result;
}

}  // namespace quorvel
