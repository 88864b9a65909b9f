#include "support/TestDatabase.h"

#include "db/Schema.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

namespace {

int databaseCounter = 0;

QString password()
{
    return qEnvironmentVariable("VINDRA_DB_PASSWORD");
}

} // namespace

TestDatabase::TestDatabase(const QString& backend, bool withSchema)
{
    try {
        if (backend == QLatin1String("sqlite"))
            openSqlite();
        else if (backend == QLatin1String("mariadb"))
            openMariaDb();
        else
            m_error = QStringLiteral("unknown backend '%1'").arg(backend);
        if (m_conn && withSchema)
            db::Schema::migrate(*m_conn);
    } catch (const db::Error& e) {
        m_conn.reset();
        m_error = QStringLiteral("%1: %2").arg(backend, e.message());
    }
}

TestDatabase::~TestDatabase()
{
    m_conn.reset();
    if (m_admin && !m_dbName.isEmpty()) {
        try {
            m_admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_dbName));
        } catch (const db::Error& e) {
            qWarning("TestDatabase: could not drop %s: %s", qPrintable(m_dbName), qPrintable(e.message()));
        }
    }
}

void TestDatabase::openSqlite()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("sqlite: no temporary folder: %1").arg(m_dir.errorString());
        return;
    }
    m_url = QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("test.db"));
    m_conn = db::Connection::open(m_url);
}

void TestDatabase::openMariaDb()
{
    const QString server = qEnvironmentVariable("VINDRA_TEST_MARIADB");
    if (server.isEmpty()) {
        m_error = QStringLiteral("mariadb: VINDRA_TEST_MARIADB is not set (./test sets it; or set "
                                 "VINDRA_TEST_SQLITE_ONLY=1 to run on SQLite alone)");
        return;
    }
    db::ConnectionUrl url = db::ConnectionUrl::parse(server);
    if (url.backend != db::Backend::MariaDB) {
        m_error = QStringLiteral("mariadb: VINDRA_TEST_MARIADB is not a mysql:// URL: %1").arg(server);
        return;
    }
    // A database name is at most 64 characters: program name, pid, counter.
    QString program = QCoreApplication::applicationName().toLower();
    program.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    const QString name = QStringLiteral("vt_%1_%2_%3")
                             .arg(program.left(40))
                             .arg(QCoreApplication::applicationPid())
                             .arg(++databaseCounter);

    db::ConnectionUrl serverOnly = url;
    serverOnly.database.clear();
    m_admin = std::make_unique<db::Connection>(serverOnly, password());
    m_admin->connect();
    m_admin->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    m_admin->execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name));
    m_dbName = name;

    url.database = name;
    m_url = url.toString();
    m_conn = std::make_unique<db::Connection>(url, password());
    m_conn->connect();
}

QStringList TestDatabase::backends()
{
    QStringList out{QStringLiteral("sqlite")};
    if (qEnvironmentVariable("VINDRA_TEST_SQLITE_ONLY") != QLatin1String("1"))
        out << QStringLiteral("mariadb");
    return out;
}

void TestDatabase::addBackends()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : backends())
        QTest::newRow(qPrintable(b)) << b;
}

std::unique_ptr<db::Connection> TestDatabase::openAnother() const
{
    return db::Connection::open(m_url, password());
}
