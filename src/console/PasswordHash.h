#pragma once

#include <QByteArray>

namespace console {

// Salted, deliberately slow password hashes (Argon2id). The stored text carries
// its own salt and cost parameters, so a hash made today still verifies after
// the costs are raised for new ones.
class PasswordHash {
public:
    // Throws db::Error when the hash cannot be made (out of memory).
    static QByteArray hash(const QByteArray& password);
    // False for a wrong password and for a text that is not a hash at all.
    static bool verify(const QByteArray& storedHash, const QByteArray& password);
    // Overwrites the bytes in place, so a password does not linger in memory.
    static void wipe(QByteArray& secret);
};

// Wipes a password when it goes out of scope, on every path.
class SecretGuard {
public:
    explicit SecretGuard(QByteArray& secret) : m_secret(secret) {}
    ~SecretGuard() { PasswordHash::wipe(m_secret); }
    SecretGuard(const SecretGuard&) = delete;
    SecretGuard& operator=(const SecretGuard&) = delete;

private:
    QByteArray& m_secret;
};

} // namespace console
