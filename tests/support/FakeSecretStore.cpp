#include "support/FakeSecretStore.h"

#include "db/Error.h"

console::SecretStore::Secret FakeSecretStore::read(const QString& key)
{
    ++reads;
    if (!running)
        return {Status::Unavailable, {}, QStringLiteral("no secret store runs")};
    const auto it = secrets.constFind(key);
    return it == secrets.cend() ? Secret{Status::NotFound, {}, {}} : Secret{Status::Found, *it, {}};
}

void FakeSecretStore::write(const QString& key, const QByteArray& secret)
{
    if (!running)
        throw db::Error(QStringLiteral("no secret store runs"));
    secrets.insert(key, secret);
}

void FakeSecretStore::remove(const QString& key)
{
    if (!running)
        throw db::Error(QStringLiteral("no secret store runs"));
    secrets.remove(key);
}
