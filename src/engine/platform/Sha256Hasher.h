#pragma once

#include <QString>

#include <memory>

namespace qv::platform {

/// One SHA-256 computation. Uses the platform's accelerated implementation
/// when it can be set up, else Qt's; the digest is the same either way.
class Sha256Hasher {
public:
    Sha256Hasher();
    ~Sha256Hasher();
    Sha256Hasher(const Sha256Hasher &) = delete;
    Sha256Hasher &operator=(const Sha256Hasher &) = delete;

    /// Nothing for a null pointer or a length of 0.
    void addData(const void *data, qint64 length);
    /// 64 lower-case hex digits. Call once.
    QString resultHex();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

/// Names the implementation the hashers use on this computer.
QString sha256BackendName();

} // namespace qv::platform
