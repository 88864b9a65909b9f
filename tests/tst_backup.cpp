#include "console/backup/BackupCommand.h"
#include "console/backup/DailyBackup.h"
#include "console/backup/DatabaseBackup.h"
#include "console/backup/DatabaseInUse.h"
#include "db/Schema.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <atomic>
#include <thread>

using console::DailyBackup;
using console::DatabaseBackup;
using console::DatabaseInUse;

namespace {

// Writes sheets with one item each, each pair in one transaction, until told
// to stop: a copy of one moment holds as many items as sheets.
class Writer {
public:
    explicit Writer(QString url) : m_url(std::move(url))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~Writer() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int written() const { return m_written; }
    QString error() const { return m_error; }

private:
    void run()
    {
        try {
            const auto c = db::Connection::open(m_url);
            while (!m_stop) {
                db::Connection::Transaction t(*c, true);
                const int n = m_written + 1;
                const QVariant sheet = c->exec(QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, docname) "
                                                              "VALUES ('2026-01-01', 1, 1, :d)"),
                                               {{QStringLiteral("d"), QStringLiteral("W%1").arg(n)}})
                                           .lastInsertId();
                c->execute(QStringLiteral("INSERT INTO salesheetitem (salesheetid, width, height, quantity, productid, price) "
                                          "VALUES (:s, 100, 100, 1, 1, 10)"),
                           {{QStringLiteral("s"), sheet}});
                t.commit();
                m_written = n;
            }
        } catch (const db::Error& e) {
            m_error = e.message();
        }
    }

    QString m_url;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_written{0};
    QString m_error;
};

int count(const QString& path, const char* table)
{
    const auto c = db::Connection::open(QStringLiteral("sqlite:") + path);
    return c->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
}

QString databasePath(const TestDatabase& tdb)
{
    return tdb.url().mid(QStringLiteral("sqlite:").size());
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void backupAndRestoreWhileWriting();
    void restoreRefused_data();
    void restoreRefused();
    void dailyBackupKeepsFourteen();
    void commandLine_data();
    void commandLine();
};

void TestBackup::backupAndRestoreWhileWriting()
{
    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    const QString database = databasePath(tdb);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("kopija.db"));

    Writer writer(tdb.url());
    QTRY_VERIFY2(writer.written() > 20 || !writer.error().isEmpty(), qPrintable(writer.error()));
    qint64 size = 0;
    for (int round = 0; round < 3; ++round) {
        size = DatabaseBackup::copy(database, copy);
        // A copy of one moment: every sheet has its item.
        const int sheets = count(copy, "salesheet");
        QVERIFY(sheets > 0);
        QCOMPARE(count(copy, "salesheetitem"), sheets);
    }
    const int copied = count(copy, "salesheet");
    QTRY_VERIFY(writer.written() > copied + 20 || !writer.error().isEmpty());
    writer.stop();
    QVERIFY2(writer.error().isEmpty(), qPrintable(writer.error()));
    QCOMPARE(size, QFileInfo(copy).size());
    // The copy stands on its own: no log beside it.
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral("-wal")));
    DatabaseBackup::verify(copy);

    // The program's own connection is open meanwhile, as a command's would be.
    QString kept;
    DatabaseBackup::restore(copy, database, &kept);
    QCOMPARE(tdb.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), copied);
    QCOMPARE(count(database, "salesheet"), copied);
    QCOMPARE(count(database, "salesheetitem"), copied);
    // The database as it was before is kept beside it, with everything written.
    QVERIFY(QFileInfo(kept).absolutePath() == QFileInfo(database).absolutePath());
    QVERIFY2(kept.contains(QStringLiteral("pre-vracanja")), qPrintable(kept));
    QCOMPARE(count(kept, "salesheet"), writer.written());
    // And the restored database takes writes again.
    tdb.connection().execute(QStringLiteral("INSERT INTO partner (name) VALUES ('Posle vraćanja')"));
    QCOMPARE(count(database, "partner"), 1);
}

void TestBackup::restoreRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("window open") << "window" << "je otvorena u prozoru programa";
    QTest::newRow("not a database") << "text" << "nije ispravna baza";
    QTest::newRow("another program's database") << "foreign" << "nije baza ovog programa";
    QTest::newRow("newer schema") << "newer" << "iz novije verzije programa";
    QTest::newRow("missing file") << "missing" << "ne postoji";
}

void TestBackup::restoreRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("vindra.db"));
    const QString file = dir.filePath(QStringLiteral("kopija.db"));
    {
        const auto c = db::Connection::open(QStringLiteral("sqlite:") + database);
        db::Schema::migrate(*c);
        c->execute(QStringLiteral("INSERT INTO partner (name) VALUES ('Ostaje')"));
    }
    std::unique_ptr<DatabaseInUse> window;
    if (what == QLatin1String("window")) {
        DatabaseBackup::copy(database, file);
        window = std::make_unique<DatabaseInUse>(database, DatabaseInUse::Mode::Shared);
        QVERIFY(window->held());
    } else if (what == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Naziv;PIB\n");
    } else if (what == QLatin1String("foreign")) {
        const auto c = db::Connection::open(QStringLiteral("sqlite:") + file);
        c->execute(QStringLiteral("CREATE TABLE notes (t TEXT)"));
    } else if (what == QLatin1String("newer")) {
        DatabaseBackup::copy(database, file);
        const auto c = db::Connection::open(QStringLiteral("sqlite:") + file);
        c->execute(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(db::Schema::latestVersion() + 1));
    }
    try {
        DatabaseBackup::restore(file, database);
        QFAIL("restored");
    } catch (const db::Error& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QCOMPARE(count(database, "partner"), 1);
    // Nothing was kept, since nothing was replaced.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*pre-vracanja*")}, QDir::Files).size(), 0);

    // Once the window is gone the same restore goes through.
    if (window) {
        window.reset();
        DatabaseBackup::restore(file, database);
    }
}

void TestBackup::dailyBackupKeepsFourteen()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("vindra.db"));
    {
        const auto c = db::Connection::open(QStringLiteral("sqlite:") + database);
        db::Schema::migrate(*c);
    }
    const QDate first(2026, 3, 1);
    for (int day = 0; day < 20; ++day)
        QVERIFY(!DailyBackup::makeDaily(database, first.addDays(day)).isEmpty());
    // The second start of a day makes none.
    QVERIFY(DailyBackup::makeDaily(database, first.addDays(19)).isEmpty());
    const QString now = DailyBackup::makeNow(database);
    QVERIFY(QFileInfo::exists(now));

    const QDir backups(DailyBackup::folder(database));
    QCOMPARE(backups.absolutePath(), QDir(dir.filePath(QStringLiteral("backups"))).absolutePath());
    const QStringList daily = backups.entryList({QStringLiteral("vindra-\?\?\?\?-\?\?-\?\?.db")}, QDir::Files, QDir::Name);
    QCOMPARE(daily.size(), DailyBackup::kept);
    QCOMPARE(daily.front(), QStringLiteral("vindra-2026-03-07.db"));
    QCOMPARE(daily.back(), QStringLiteral("vindra-2026-03-20.db"));
    // The copy made on demand stays.
    QVERIFY(QFileInfo::exists(now));
    DatabaseBackup::verify(backups.filePath(daily.back()));
}

void TestBackup::commandLine_data()
{
    TestDatabase::addBackends();
}

void TestBackup::commandLine()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kopija.db"));
    QString o, e;
    QTextStream out(&o), err(&e);
    const int code = console::BackupCommand::run(QStringLiteral("backup"), {file}, tdb.url(), out, err);
    out.flush();
    err.flush();
    if (backend == QLatin1String("sqlite")) {
        QCOMPARE(code, 0);
        QVERIFY2(o.contains(QStringLiteral("bajtova")), qPrintable(o));
        DatabaseBackup::verify(file);
        QCOMPARE(console::BackupCommand::run(QStringLiteral("restore"), {file}, tdb.url(), out, err), 0);
    } else {
        QCOMPARE(code, 1);
        const db::ConnectionUrl url = db::ConnectionUrl::parse(tdb.url());
        QVERIFY2(e.contains(QStringLiteral("rezervne kopije pravi server")), qPrintable(e));
        QVERIFY2(e.contains(QStringLiteral("mariadb-dump --single-transaction")), qPrintable(e));
        QVERIFY2(e.contains(QStringLiteral(" -p ") + url.database), qPrintable(e));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(console::BackupCommand::run(QStringLiteral("restore"), {file}, tdb.url(), out, err), 1);
    }
    QCOMPARE(console::BackupCommand::run(QStringLiteral("backup"), {}, tdb.url(), out, err), 2);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
