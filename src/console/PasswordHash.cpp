#include "console/PasswordHash.h"

#include "db/Error.h"

#include <sodium.h>

namespace console {

namespace {

void initSodium()
{
    // Safe to call again; fails only when no secure random source exists.
    if (sodium_init() < 0)
        throw db::Error(QStringLiteral("Biblioteka za lozinke (libsodium) ne može da se pokrene."));
}

} // namespace

QByteArray PasswordHash::hash(const QByteArray& password)
{
    initSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), static_cast<unsigned long long>(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw db::Error(QStringLiteral("Nema dovoljno memorije za obradu lozinke."));
    return QByteArray(out);
}

bool PasswordHash::verify(const QByteArray& storedHash, const QByteArray& password)
{
    initSodium();
    // The library wants a NUL-terminated text of at most STRBYTES - 1 characters.
    if (storedHash.isEmpty() || storedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(storedHash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size()))
        == 0;
}

void PasswordHash::wipe(QByteArray& secret)
{
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    secret.clear();
}

} // namespace console
