#include "console/DatabaseSetup.h"

#include "console/DemoData.h"
#include "console/PasswordHash.h"
#include "db/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace console {

QString DatabaseSetup::embeddedPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("vindra.db"));
}

QString DatabaseSetup::embeddedUrl()
{
    return QStringLiteral("sqlite:") + embeddedPath();
}

std::unique_ptr<db::Connection> DatabaseSetup::connect(const QString& urlText, const PasswordPrompt& prompt)
{
    const db::ConnectionUrl url = db::ConnectionUrl::parse(resolve(urlText));
    if (url.dialect == db::Dialect::SQLite) {
        const QString folder = QFileInfo(url.path).absolutePath();
        if (!QDir().mkpath(folder))
            throw db::Error(QStringLiteral("Fascikla baze ne može da se napravi: %1").arg(folder));
        auto c = std::make_unique<db::Connection>(url);
        c->connect();
        return c;
    }
    QByteArray password = qEnvironmentVariableIsSet("VINDRA_DB_PASSWORD") ? qgetenv("VINDRA_DB_PASSWORD") : prompt(url);
    auto c = std::make_unique<db::Connection>(url, QString::fromUtf8(password));
    PasswordHash::wipe(password);
    c->connect();
    return c;
}

std::unique_ptr<db::Connection> DatabaseSetup::openForWork(const QString& url, const PasswordPrompt& prompt)
{
    auto c = connect(url, prompt);
    db::Schema::migrate(*c);
    // The demo data knows whether it was installed before or whether the user's
    // own data is there, so asking on every start is safe and mends a first
    // run that was broken off.
    if (url.isEmpty())
        DemoData::install(*c);
    return c;
}

} // namespace console
