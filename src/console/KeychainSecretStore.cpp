#include "console/KeychainSecretStore.h"

#include "db/Error.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace console {

namespace {

// Starts the job and waits until it has finished.
void runToEnd(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

SecretStore::Secret KeychainSecretStore::read(const QString& key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    runToEnd(job);
    switch (job.error()) {
    case QKeychain::NoError:
        return {Status::Found, job.binaryData(), {}};
    case QKeychain::EntryNotFound:
        return {Status::NotFound, {}, {}};
    default:
        return {Status::Unavailable, {}, job.errorString()};
    }
}

void KeychainSecretStore::write(const QString& key, const QByteArray& secret)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setBinaryData(secret);
    runToEnd(job);
    if (job.error() != QKeychain::NoError)
        throw db::Error(QStringLiteral("Lozinka nije sačuvana u skladištu tajni: %1").arg(job.errorString()));
}

void KeychainSecretStore::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    runToEnd(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw db::Error(QStringLiteral("Lozinka nije uklonjena iz skladišta tajni: %1").arg(job.errorString()));
}

} // namespace console
