#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace quorvel::standin {

// Checks an open-API form the way the music service does: the body is decoded
// once, the signed text rebuilt from every field but `sign` in key order
// ("key=value&…"), and `sign` (Base64) verified with the application's public key.
class OpenApiVerifier {
public:
    explicit OpenApiVerifier(QByteArray public_key_pem);

    // The decoded fields, by name.
    static QJsonObject DecodeForm(const QByteArray& body);
    bool Verify(const QJsonObject& form) const;

private:
    QByteArray public_key_pem_;
};

}  // namespace quorvel::standin
