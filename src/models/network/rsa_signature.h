#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel {

// RSA with SHA-256 (PKCS #1 v1.5) over `message` with the PEM private key, in
// standard Base64 without line breaks; empty when the key does not read or a
// signing step fails.
QString RsaSignSha256Base64(const QByteArray& private_key_pem, const QByteArray& message);

// The open-API private key from its file: read only when the path names a regular
// file (not a link) of the current user that nobody else may read or write.
// Anything else gives an empty text, which signs as an empty signature.
QByteArray ReadPrivateKeyFile(const QString& path);

}  // namespace quorvel
