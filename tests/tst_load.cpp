#include "support/LoadRun.h"
#include "support/TestDatabase.h"

#include "db/Connection.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

// Many workstations at once on one database, each making sheets with items,
// taking them over and making their work orders: afterwards no number twice,
// one work order per closed sheet, no row without its parent, and whatever a
// workstation was refused, it was told in the program's own words. On a
// cluster (VINDRA_TEST_MARIADB naming its servers) the workstations are spread
// over the servers, every server ends with the same rows, and one server may
// go away and come back while they work.
class TestLoad : public QObject {
    Q_OBJECT
private slots:
    void manyWorkstations_data();
    void manyWorkstations();
    void serverGoesAwayAndComesBack();
};

namespace {

bool onCluster()
{
    return ServerUrls(qEnvironmentVariable("VINDRA_TEST_MARIADB", QStringLiteral("mysql://x/y"))).size() > 1;
}

// scripts/galera.sh, which ./test --cluster names, stops and starts a server.
bool controlServer(const QString& what, int server, QString& output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {qEnvironmentVariable("VINDRA_TEST_GALERA"), what, QString::number(server)});
    const bool ok = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    output = QString::fromUtf8(p.readAll());
    return ok;
}

int count(db::Connection& c, const QString& sql)
{
    return c.scalar(sql).toInt();
}

} // namespace

void TestLoad::manyWorkstations_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("workers");
    const QStringList backends = TestDatabase::backends();
    if (backends.contains(QStringLiteral("mariadb")))
        QTest::newRow(onCluster() ? "mariadb cluster: 9 workstations on three servers" : "mariadb: 8 workstations")
            << QStringLiteral("mariadb") << (onCluster() ? 9 : 8);
    QTest::newRow("sqlite: 4 processes on one file") << QStringLiteral("sqlite") << 4;
}

void TestLoad::manyWorkstations()
{
    QFETCH(QString, backend);
    QFETCH(int, workers);
    const int sheetsPerWorker = 6;
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    SeedLoadDatabase(tdb.connection());
    const bool cluster = backend == QLatin1String("mariadb") && onCluster();
    if (cluster) {
        QVERIFY(tdb.connection().isClusterMember());
        // The workstations on the other servers find the seeded database there.
        const QStringList apart = WaitForServersToAgree(tdb.url());
        QVERIFY2(apart.isEmpty(), qPrintable(apart.join(u'\n')));
    }

    const LoadOutcome outcome = RunLoad(tdb.url(), workers, sheetsPerWorker);
    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.join(u'\n')));
    for (const QString& refusal : outcome.refusals)
        QVERIFY2(!IsRawEngineText(refusal), qPrintable(refusal));
    const QStringList problems = CheckLoadDatabase(tdb.connection());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    db::Connection& c = tdb.connection();
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM salesheet")), outcome.sheetsMade);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE status = '2'")), outcome.errandsMade);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM errand")), outcome.errandsMade);
    // Contention is the program's business: a refusal is for retries that ran
    // out, which a short load on a private server must not exhaust. Servers
    // of a cluster see one another's commits a moment late, and a rare
    // refusal there, told in the program's words, is what a user would see.
    if (!cluster) {
        QVERIFY2(outcome.refusals.isEmpty(), qPrintable(outcome.refusals.join(u'\n')));
        QCOMPARE(outcome.errandsMade, workers * sheetsPerWorker);
    } else if (!outcome.refusals.isEmpty()) {
        qInfo("refused on the cluster: %s", qPrintable(outcome.refusals.join(QStringLiteral("; "))));
    }
    if (cluster) {
        const QStringList apart = WaitForServersToAgree(tdb.url());
        QVERIFY2(apart.isEmpty(), qPrintable(apart.join(u'\n')));
    }
    qInfo("%d work orders in %.2f s, %lld transactions run again", outcome.errandsMade, outcome.seconds,
          static_cast<long long>(outcome.retries));
}

// A server of the cluster is stopped while workstations work on it, and
// started again. Its workstations are told, in the program's words, that the
// action was not done and they go on on another server; what they were
// refused may also be the busy database of a server that was leaving, or
// nothing at all. Whatever happened, nothing is half-written, the counts hold
// together and every server ends with the same rows.
void TestLoad::serverGoesAwayAndComesBack()
{
    if (!onCluster() || qEnvironmentVariableIsEmpty("VINDRA_TEST_GALERA"))
        QSKIP("needs the cluster of ./test --cluster");
    const int workers = 9;
    const int sheetsPerWorker = 10;
    TestDatabase tdb(QStringLiteral("mariadb"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    SeedLoadDatabase(tdb.connection());
    QStringList apart = WaitForServersToAgree(tdb.url());
    QVERIFY2(apart.isEmpty(), qPrintable(apart.join(u'\n')));

    const int last = int(ServerUrls(tdb.url()).size());
    bool stopped = false, started = false;
    int errandsBeforeStop = -1;
    QString output;
    const LoadOutcome outcome = RunLoad(tdb.url(), workers, sheetsPerWorker, [&] {
        // Once the workstations are at work, the last server goes away.
        const QDeadlineTimer deadline(120000);
        while (count(tdb.connection(), QStringLiteral("SELECT COUNT(*) FROM salesheet")) < workers && !deadline.hasExpired())
            QThread::msleep(20);
        errandsBeforeStop = count(tdb.connection(), QStringLiteral("SELECT COUNT(*) FROM errand"));
        stopped = controlServer(QStringLiteral("stop-node"), last, output);
        if (stopped)
            started = controlServer(QStringLiteral("start-node"), last, output);
    });
    QVERIFY2(stopped, qPrintable(output));
    QVERIFY2(started, qPrintable(output));
    // The server went away while work orders were still to be made.
    QVERIFY2(errandsBeforeStop >= 0 && errandsBeforeStop < workers * sheetsPerWorker, qPrintable(QString::number(errandsBeforeStop)));

    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.join(u'\n')));
    int sheetsRefused = 0, errandsRefused = 0;
    for (const QString& refusal : outcome.refusals) {
        QVERIFY2(!IsRawEngineText(refusal), qPrintable(refusal));
        if (refusal.startsWith(QLatin1String("new ")))
            ++sheetsRefused;
        if (refusal.startsWith(QLatin1String("make-errand ")))
            ++errandsRefused;
    }
    db::Connection& c = tdb.connection();
    const QStringList problems = CheckLoadDatabase(c);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // What a workstation was told was not done may have been done all the
    // same when the server went away during its commit: never more than that.
    const int sheets = count(c, QStringLiteral("SELECT COUNT(*) FROM salesheet"));
    QVERIFY2(sheets >= outcome.sheetsMade && sheets <= outcome.sheetsMade + sheetsRefused,
             qPrintable(QStringLiteral("%1 sheets stored, %2 made, %3 refused").arg(sheets).arg(outcome.sheetsMade).arg(sheetsRefused)));
    const int errands = count(c, QStringLiteral("SELECT COUNT(*) FROM errand"));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE status = '2'")), errands);
    QVERIFY2(errands >= outcome.errandsMade && errands <= outcome.errandsMade + errandsRefused,
             qPrintable(QStringLiteral("%1 work orders stored, %2 made, %3 refused").arg(errands).arg(outcome.errandsMade).arg(errandsRefused)));
    apart = WaitForServersToAgree(tdb.url());
    QVERIFY2(apart.isEmpty(), qPrintable(apart.join(u'\n')));
    qInfo("%d work orders in %.2f s, %lld transactions run again, %d refusals", outcome.errandsMade, outcome.seconds,
          static_cast<long long>(outcome.retries), int(outcome.refusals.size()));
}

QTEST_MAIN(TestLoad)
#include "tst_load.moc"
