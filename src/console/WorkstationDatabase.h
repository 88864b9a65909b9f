#pragma once

#include "console/ConnectionSettings.h"
#include "console/DatabaseSetup.h"
#include "console/SecretStore.h"

#include <QSettings>
#include <memory>

namespace console {

// The database this workstation works on: the one of --database for one run,
// else the connection saved in the user's settings, else the embedded one. A
// server's password is VINDRA_DB_PASSWORD when that is set; otherwise the one
// in the secret store; otherwise it is asked for.
class WorkstationDatabase {
public:
    WorkstationDatabase(QSettings& settings, SecretStore& secrets);

    // The URL as DatabaseSetup takes it (empty: the embedded database).
    QString url(const QString& commandLineUrl) const;
    // True once a connection was chosen, or the embedded database was made:
    // a workstation that has neither is asked first.
    bool isSetUp() const;
    // Opens the database for work; throws db::Error.
    std::unique_ptr<db::Connection> open(const QString& commandLineUrl, const DatabaseSetup::PasswordPrompt& ask) const;

    // "Proveri vezu": connects with these settings and this password (or, when
    // it is empty, the stored one) and tells the server's and the schema's
    // versions. Changes nothing in the database; throws db::Error.
    QString check(const ConnectionSettings& settings, const QByteArray& password) const;

    QSettings& settings() const { return m_settings; }
    SecretStore& secrets() const { return m_secrets; }

private:
    QSettings& m_settings;
    SecretStore& m_secrets;
};

} // namespace console
