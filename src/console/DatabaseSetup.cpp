#include "console/DatabaseSetup.h"

#include "console/DemoData.h"
#include "console/PasswordHash.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace console {

namespace {

QString initHint(const db::ConnectionUrl& url)
{
    return QStringLiteral("Novu bazu pravi „vindra init --database %1“.").arg(url.toString());
}

// Makes the folder and every missing one above it, readable by the owner
// alone: the database holds the shop's business.
void makeFolder(const QString& folder)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo::exists(at);
         at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        if (at == QFileInfo(at).absolutePath())
            break;
    }
    for (const QString& dir : std::as_const(missing))
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && !QFileInfo(dir).isDir())
            throw db::Error(QStringLiteral("Fascikla baze ne može da se napravi: %1").arg(dir));
}

// A new, empty database file for the owner alone; SQLite gives its journal
// files the same permissions.
void makeFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        throw db::Error(QStringLiteral("Datoteka baze ne može da se napravi: %1").arg(path));
    ::close(fd);
}

// What the program may open as an SQLite database: an SQLite file that is
// there. When the database may be made here, a missing file (and folder) is
// made and an empty one taken as new; otherwise both are refused, so that a
// mistyped path never becomes a new, empty database.
void checkSqliteFile(const db::ConnectionUrl& url, bool mayCreate)
{
    const QFileInfo file(url.path);
    const QString path = file.absoluteFilePath();
    if (file.isDir())
        throw db::Error(QStringLiteral("„%1“ je fascikla, a ne datoteka baze.").arg(path));
    if (!file.exists()) {
        if (mayCreate) {
            makeFolder(file.absolutePath());
            makeFile(path);
            return;
        }
        if (!QFileInfo(file.absolutePath()).isDir())
            throw db::Error(QStringLiteral("Fascikla „%1“ ne postoji: baza „%2“ nije otvorena. Proverite putanju. %3")
                                .arg(file.absolutePath(), path, initHint(url)));
        throw db::Error(QStringLiteral("Datoteka baze „%1“ ne postoji. Proverite putanju. %2").arg(path, initHint(url)));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Datoteka baze „%1“ ne može da se čita: %2").arg(path, f.errorString()));
    const QByteArray head = f.read(16);
    if (head.isEmpty()) {
        // Until its first checkpoint a new database may live in its journal alone.
        if (mayCreate || QFileInfo(path + QStringLiteral("-wal")).size() > 0)
            return;
        throw db::Error(QStringLiteral("Datoteka „%1“ je prazna: nije baza ovog programa. %2").arg(path, initHint(url)));
    }
    if (head != QByteArray("SQLite format 3\0", 16))
        throw db::Error(QStringLiteral("Datoteka „%1“ nije baza podataka ovog programa. Ništa nije promenjeno.").arg(path));
}

std::unique_ptr<db::Connection> open(const db::ConnectionUrl& url, const DatabaseSetup::PasswordPrompt& prompt)
{
    if (url.dialect().embedded()) {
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

} // namespace

QString DatabaseSetup::embeddedPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("vindra.db"));
}

QString DatabaseSetup::embeddedUrl()
{
    return QStringLiteral("sqlite:") + embeddedPath();
}

void DatabaseSetup::checkBeforeOpening(const QString& urlText)
{
    const db::ConnectionUrl url = db::ConnectionUrl::parse(resolve(urlText));
    if (!url.dialect().embedded())
        return;
    if (urlText.isEmpty())
        makeFolder(QFileInfo(url.path).absolutePath());
    else
        checkSqliteFile(url, false);
}

std::unique_ptr<db::Connection> DatabaseSetup::connect(const QString& urlText, const PasswordPrompt& prompt)
{
    const db::ConnectionUrl url = db::ConnectionUrl::parse(resolve(urlText));
    if (url.dialect().embedded())
        checkSqliteFile(url, false);
    return open(url, prompt);
}

std::unique_ptr<db::Connection> DatabaseSetup::create(const QString& urlText, const PasswordPrompt& prompt)
{
    const db::ConnectionUrl url = db::ConnectionUrl::parse(resolve(urlText));
    if (url.dialect().embedded())
        checkSqliteFile(url, true);
    return open(url, prompt);
}

std::unique_ptr<db::Connection> DatabaseSetup::openForWork(const QString& url, const PasswordPrompt& prompt)
{
    const bool embedded = url.isEmpty();
    auto c = embedded ? create(url, prompt) : connect(url, prompt);
    switch (db::Schema::state(*c)) {
    case db::Schema::State::Empty:
        // Only the default database is made on first start; any other is made
        // on purpose, by init.
        if (!embedded)
            throw db::Error(QStringLiteral("Baza „%1“ je prazna: nema šemu ovog programa. %2")
                                .arg(c->url().toString(), initHint(c->url())));
        break;
    case db::Schema::State::Foreign:
        throw db::Error(QStringLiteral("%1\n(%2)").arg(db::Schema::notOursText(), c->url().toString()));
    case db::Schema::State::Ours:
        break;
    }
    // Up to date, migrating only reads.
    db::Schema::migrate(*c);
    // The demo data knows whether it was installed before or whether the user's
    // own data is there, so asking on every start is safe and mends a first
    // run that was broken off.
    if (embedded)
        DemoData::install(*c);
    return c;
}

} // namespace console
