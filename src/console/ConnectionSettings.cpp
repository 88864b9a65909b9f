#include "console/ConnectionSettings.h"

#include <QSettings>
#include <QUrl>

namespace console {

namespace {

const QString kindKey = QStringLiteral("Database/kind");
const QString hostKey = QStringLiteral("Database/host");
const QString portKey = QStringLiteral("Database/port");
const QString socketKey = QStringLiteral("Database/socket");
const QString nameKey = QStringLiteral("Database/name");
const QString userKey = QStringLiteral("Database/user");
const QString serverKind = QStringLiteral("server");
const QString embeddedKind = QStringLiteral("embedded");

} // namespace

std::optional<ConnectionSettings> ConnectionSettings::load(QSettings& settings)
{
    const QString kind = settings.value(kindKey).toString();
    if (kind != serverKind && kind != embeddedKind)
        return std::nullopt;
    ConnectionSettings s;
    s.server = kind == serverKind;
    s.host = settings.value(hostKey, s.host).toString();
    s.port = settings.value(portKey, 0).toInt();
    s.socket = settings.value(socketKey).toString();
    s.database = settings.value(nameKey, s.database).toString();
    s.user = settings.value(userKey).toString();
    return s;
}

void ConnectionSettings::save(QSettings& settings) const
{
    settings.setValue(kindKey, server ? serverKind : embeddedKind);
    settings.setValue(hostKey, host);
    settings.setValue(portKey, port);
    settings.setValue(socketKey, socket);
    settings.setValue(nameKey, database);
    settings.setValue(userKey, user);
    settings.sync();
}

QString ConnectionSettings::url() const
{
    if (!server)
        return {};
    const QString h = host.trimmed();
    if (database.trimmed().isEmpty() || user.trimmed().isEmpty())
        throw db::Error(QStringLiteral("Za vezu sa serverom potrebni su ime baze i korisnik baze."));
    if (port < 0 || port > 65535)
        throw db::Error(QStringLiteral("Port mora biti između 1 i 65535."));
    // The servers of a cluster stand comma-separated in the host, the port
    // being the first one's: "db1, db2:3307, db3".
    QStringList hosts;
    for (const QString& one : h.split(u',', Qt::SkipEmptyParts))
        if (!one.trimmed().isEmpty())
            hosts << one.trimmed();
    // Built through QUrl, so that a character such as '@' or '/' in a name
    // stays part of that name.
    QUrl u;
    u.setScheme(QStringLiteral("mysql"));
    u.setUserName(user.trimmed());
    u.setHost(hosts.isEmpty() ? QStringLiteral("localhost") : hosts.first());
    if (port > 0)
        u.setPort(port);
    u.setPath(QLatin1Char('/') + database.trimmed());
    QString text = u.toString(QUrl::FullyEncoded);
    if (hosts.size() > 1) {
        text.insert(text.indexOf(u'/', QStringLiteral("mysql://").size()), u',' + hosts.mid(1).join(u','));
        // Each further server as the URL reads it, or refused here.
        db::ConnectionUrl::parse(text);
    }
    if (!socket.trimmed().isEmpty())
        text += QStringLiteral("?socket=") + QString::fromLatin1(QUrl::toPercentEncoding(socket.trimmed(), "/"));
    if (!u.isValid())
        throw db::Error(QStringLiteral("Neispravna adresa servera: %1").arg(h));
    return text;
}

ConnectionSettings ConnectionSettings::fromUrl(const db::ConnectionUrl& url)
{
    ConnectionSettings s;
    s.server = !url.dialect().embedded();
    if (!s.server)
        return s;
    s.host = url.host;
    for (const db::ServerAddress& a : url.alternates)
        s.host += u',' + (a.port ? QStringLiteral("%1:%2").arg(a.host).arg(a.port) : a.host);
    s.port = url.port;
    s.socket = url.socket;
    s.database = url.database;
    s.user = url.user;
    return s;
}

QString ConnectionSettings::secretKey(const db::ConnectionUrl& url)
{
    return url.toString();
}

} // namespace console
