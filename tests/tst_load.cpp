#include "support/LoadRun.h"
#include "support/TestDatabase.h"

#include <QTest>

// Many workstations at once on one database, each making sheets with items,
// taking them over and making their work orders: afterwards no number twice,
// one work order per closed sheet, no row without its parent, and whatever a
// workstation was refused, it was told in the program's own words.
class TestLoad : public QObject {
    Q_OBJECT
private slots:
    void manyWorkstations_data();
    void manyWorkstations();
};

void TestLoad::manyWorkstations_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("workers");
    const QStringList backends = TestDatabase::backends();
    if (backends.contains(QStringLiteral("mariadb")))
        QTest::newRow("mariadb: 8 workstations") << QStringLiteral("mariadb") << 8;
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

    const LoadOutcome outcome = RunLoad(tdb.url(), workers, sheetsPerWorker);
    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.join(u'\n')));
    for (const QString& refusal : outcome.refusals)
        QVERIFY2(!IsRawEngineText(refusal), qPrintable(refusal));
    const QStringList problems = CheckLoadDatabase(tdb.connection());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    db::Connection& c = tdb.connection();
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), outcome.sheetsMade);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE status = '2'")).toInt(), outcome.errandsMade);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM errand")).toInt(), outcome.errandsMade);
    // Contention is the program's business: a refusal is for retries that ran
    // out, which a short load on a private server must not exhaust.
    QVERIFY2(outcome.refusals.isEmpty(), qPrintable(outcome.refusals.join(u'\n')));
    QCOMPARE(outcome.errandsMade, workers * sheetsPerWorker);
    qInfo("%d work orders in %.2f s, %lld transactions run again", outcome.errandsMade, outcome.seconds,
          static_cast<long long>(outcome.retries));
}

QTEST_MAIN(TestLoad)
#include "tst_load.moc"
