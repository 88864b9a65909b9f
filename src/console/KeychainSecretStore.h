#pragma once

#include "console/SecretStore.h"

namespace console {

// The desktop's secret store (Secret Service or KWallet) through QtKeychain.
// Each call waits for the store's answer in a local event loop, so that the
// store may ask the user to unlock it. Never falls back to a plain file.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Vindra"));

    Secret read(const QString& key) override;
    void write(const QString& key, const QByteArray& secret) override;
    void remove(const QString& key) override;

private:
    QString m_service;
};

} // namespace console
