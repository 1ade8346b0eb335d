/*
 * Decodes form bodies and checks their signature with OpenSSL. Verify works on the output of
 * DecodeForm, so the signed text is rebuilt from decoded values, not from the bytes as sent.
 */
#include "open_api_verifier.h"

#include <QMap>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace quorvel::standin {

namespace {

QString FormDecode(QByteArray text) {
    // Must come before percent decoding, or an encoded plus would turn into a space too: a%2Bb+c
    // gives "a+b c".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

}  // namespace

OpenApiVerifier::OpenApiVerifier(QByteArray public_key_pem) : public_key_pem_(std::move(public_key_pem)) {}

QJsonObject OpenApiVerifier::DecodeForm(const QByteArray& body) {
    QJsonObject form;
    for (const QByteArray& field : body.split('&')) {
        if (field.isEmpty()) {
            continue;
        }
        // Splits at the first equals sign, so Base64 padding stays in the value. A field without
        // one gets an empty value, and a repeated key keeps its last value.
        const qsizetype equals = field.indexOf('=');
        const QByteArray key = equals < 0 ? field : field.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : field.mid(equals + 1);
        form.insert(FormDecode(key), FormDecode(value));
    }
    return form;
}

bool OpenApiVerifier::Verify(const QJsonObject& form) const {
    // The map sorts the keys: b=2, a=1 and a sign give the text "a=1&b=2".
    QMap<QString, QString> ordered;
    for (auto it = form.constBegin(); it != form.constEnd(); ++it) {
        if (it.key() != QLatin1String("sign")) {
            ordered.insert(it.key(), it.value().toString());
        }
    }
    QStringList entries;
    for (auto it = ordered.constBegin(); it != ordered.constEnd(); ++it) {
        entries.append(it.key() + QLatin1Char('=') + it.value());
    }
    const QByteArray signed_text = entries.join(QLatin1Char('&')).toUtf8();
    const QByteArray signature = QByteArray::fromBase64(form.value(QLatin1String("sign")).toString().toLatin1());
    if (signature.isEmpty()) {
        return false;
    }
    // The BIO reads the member's bytes in place without copying them.
    BIO* bio = BIO_new_mem_buf(public_key_pem_.constData(), static_cast<int>(public_key_pem_.size()));
    EVP_PKEY* key = bio != nullptr ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // A key that does not parse ends the chain early as unverified. The result is compared with 1
    // because OpenSSL reports errors with other values, some of them negative.
    const bool verified =
        key != nullptr && context != nullptr &&
        EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()),
                         static_cast<size_t>(signature.size()),
                         reinterpret_cast<const unsigned char*>(signed_text.constData()),
                         static_cast<size_t>(signed_text.size())) == 1;
    // These accept null, so a failed step above needs no separate cleanup.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    BIO_free(bio);
    return verified;
}

}  // namespace quorvel::standin
