/*
 * Reads a private key file under ownership and permission checks, and signs a message with a PEM
 * key held in memory. The two functions share no state; the bytes from the first serve as the key
 * for the second. Both report failure as an empty result, so callers have no separate error to
 * handle.
 */
#include "models/network/rsa_signature.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace quorvel {

namespace {

// A key is a few kilobytes; anything larger is not one.
constexpr qsizetype kMaxKeyFileBytes = 64 * 1024;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

QString RsaSignSha256Base64(const QByteArray& private_key_pem, const QByteArray& message) {
    if (private_key_pem.isEmpty()) {
        return QString();
    }
    // The BIO reads the caller's bytes in place, so they must stay unchanged until the key is
    // parsed.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(private_key_pem.constData(),
                                                      static_cast<int>(private_key_pem.size())));
    if (!bio) {
        return QString();
    }
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSignUpdate(context.get(), message.constData(), static_cast<size_t>(message.size())) != 1) {
        return QString();
    }
    // The first Final call only asks for the maximum size; the second signs and sets the real
    // length. A 2048-bit RSA key gives 256 bytes, or 344 Base64 characters.
    size_t length = 0;
    if (EVP_DigestSignFinal(context.get(), nullptr, &length) != 1) {
        return QString();
    }
    QByteArray signature(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (EVP_DigestSignFinal(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length) != 1) {
        return QString();
    }
    signature.truncate(static_cast<qsizetype>(length));
    return QString::fromLatin1(signature.toBase64());
}

QByteArray ReadPrivateKeyFile(const QString& path) {
    if (path.isEmpty()) {
        return QByteArray();
    }
    // Without O_NONBLOCK a FIFO at the path would hold the network thread in
    // open() until a writer comes; it is refused by the check below instead.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return QByteArray();
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return QByteArray();
    }
    QByteArray content;
    struct stat info {};
    // Checking the open descriptor rather than the path ties the checks to the very file that is
    // read. Mode 0600 or 0400 passes, 0640 fails on its group bit.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & S_IRUSR) != 0 &&
        (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 && info.st_size <= kMaxKeyFileBytes) {
        content.resize(static_cast<qsizetype>(info.st_size));
        qsizetype done = 0;
        // A read may deliver less than asked, hence the loop. End of file or an error stops it
        // early, and truncate drops the unfilled tail.
        while (done < content.size()) {
            const ssize_t got = ::read(fd, content.data() + done, static_cast<size_t>(content.size() - done));
            if (got <= 0) {
                break;
            }
            done += got;
        }
        content.truncate(done);
    }
    ::close(fd);
    return content;
}

}  // namespace quorvel
