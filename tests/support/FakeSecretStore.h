#pragma once

#include "console/SecretStore.h"

#include <QMap>

// A secret store in memory, as a desktop's would keep it; `running` false
// plays a desktop where none runs.
class FakeSecretStore : public console::SecretStore {
public:
    bool running = true;
    QMap<QString, QByteArray> secrets;
    int reads = 0;

    Secret read(const QString& key) override;
    void write(const QString& key, const QByteArray& secret) override;
    void remove(const QString& key) override;
};
