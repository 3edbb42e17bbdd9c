/*
 * Computes a SHA-256 digest through OpenSSL, or through Qt when the algorithm, the context or its
 * initialisation fails. The constructor makes that choice once, and addData and resultHex follow
 * it, so one digest is never split between the two.
 */
#include "engine/platform/Sha256Hasher.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <optional>

namespace qv::platform {

namespace {

// Fetching the algorithm is costly in OpenSSL 3, so it is done once and the
// handle is kept for the life of the process.
EVP_MD *sha256Algorithm()
{
    // Initialised on first use, even with several threads arriving together. A null result is kept
    // as well, so a failed fetch is not retried.
    static EVP_MD *const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

} // namespace

struct Sha256Hasher::Impl {
    EVP_MD_CTX *context = nullptr;
    std::optional<QCryptographicHash> fallback;
    bool useOpenSsl = false;
};

Sha256Hasher::Sha256Hasher()
    : d(std::make_unique<Impl>())
{
    EVP_MD *algorithm = sha256Algorithm();
    if (algorithm) {
        d->context = EVP_MD_CTX_new();
        d->useOpenSsl = d->context && EVP_DigestInit_ex(d->context, algorithm, nullptr) == 1;
    }
    if (!d->useOpenSsl)
        d->fallback.emplace(QCryptographicHash::Sha256);
}

Sha256Hasher::~Sha256Hasher()
{
    // Tests the context, not useOpenSsl: when initialisation fails, the context exists although
    // the fallback does the hashing.
    if (d->context)
        EVP_MD_CTX_free(d->context);
}

void Sha256Hasher::addData(const void *data, qint64 length)
{
    if (!data || length <= 0)
        return;
    if (d->useOpenSsl) {
        EVP_DigestUpdate(d->context, data, size_t(length));
        return;
    }
    d->fallback->addData(QByteArrayView(static_cast<const char *>(data), qsizetype(length)));
}

QString Sha256Hasher::resultHex()
{
    if (d->useOpenSsl) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // OpenSSL sets length to 32 here, which gives 64 hex digits; a failure gives an empty
        // string.
        if (EVP_DigestFinal_ex(d->context, digest, &length) == 1)
            return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
        return {};
    }
    return QString::fromLatin1(d->fallback->result().toHex());
}

QString sha256BackendName()
{
    return sha256Algorithm() ? QStringLiteral("OpenSSL SHA-256") : QStringLiteral("Qt QCryptographicHash SHA-256");
}

} // namespace qv::platform
