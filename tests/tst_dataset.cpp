#include "db/DataSetModel.h"
#include "db/EngineText.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "support/BulkSheets.h"
#include "support/PiecesDataSet.h"
#include "support/TestDatabase.h"

#include <QLocale>
#include <QSet>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTest>

using namespace db;

namespace {

// The sheet list as the module reads it: own columns, joined columns, and the
// statement's own table found after FROM.
const QStringList sheetSql = {
    QStringLiteral("SELECT s.*, CONCAT(p.name, '') AS partnername, CONCAT(u.firstname, ' ', u.lastname) AS responsibleperson"),
    QStringLiteral("FROM salesheet AS s"),
    QStringLiteral("LEFT JOIN partner AS p ON s.partnerid = p.partnerid"),
    QStringLiteral("LEFT JOIN user AS u ON s.userid = u.userid"),
};

void seedHosts(Connection& c)
{
    c.exec(QStringLiteral("INSERT INTO partner (partnerid, name) VALUES (1, 'Staklorez d.o.o.')"));
    c.exec(QStringLiteral("INSERT INTO user (userid, username, firstname, lastname) VALUES (1, 'mira', 'Mira', 'Jovanović')"));
}

void addSheet(Connection& c, int id, const QString& date, const QString& name)
{
    c.exec(QStringLiteral("INSERT INTO salesheet (salesheetid, documentdate, partnerid, userid, docname, status) VALUES (:id, :d, 1, 1, :n, '0')"),
           {{QStringLiteral("id"), id}, {QStringLiteral("d"), date}, {QStringLiteral("n"), name}});
}

std::unique_ptr<Query> sheetQuery(Connection& c)
{
    auto q = std::make_unique<Query>(&c);
    q->setObjectName(QStringLiteral("SalesheetZQ"));
    q->setTable(QStringLiteral("salesheet"), QStringLiteral("salesheetid"));
    q->setSql(sheetSql);
    return q;
}

} // namespace

class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void tableAndKeyAreNamed_data() { TestDatabase::addBackends(); }
    void tableAndKeyAreNamed();
    void engineTexts_data();
    void engineTexts();
    void refusedAccount_data() { TestDatabase::addBackends(); }
    void refusedAccount();
    void lostConnection_data();
    void lostConnection();
    void urls_data();
    void urls();
    void firstServerThatAnswers();
    void lostServerGivesWayToTheNext();

    void concatAndParameters_data() { TestDatabase::addBackends(); }
    void concatAndParameters();
    void concatResults_data();
    void concatResults();
    void transactionRollsBack_data() { TestDatabase::addBackends(); }
    void transactionRollsBack();
    void migrationIsIdempotentAndRefusesNewer_data() { TestDatabase::addBackends(); }
    void migrationIsIdempotentAndRefusesNewer();
    void errandNumbersMigrateToTheirPeriod_data();
    void errandNumbersMigrateToTheirPeriod();
    void idsOutsideInt32AreErrors_data() { TestDatabase::addBackends(); }
    void idsOutsideInt32AreErrors();

    void navigationAndBookmarks_data() { TestDatabase::addBackends(); }
    void navigationAndBookmarks();
    void appendFillsDefaultsAndReadsIdBack_data() { TestDatabase::addBackends(); }
    void appendFillsDefaultsAndReadsIdBack();
    void updateWritesOnlyChangedOwnColumns_data() { TestDatabase::addBackends(); }
    void updateWritesOnlyChangedOwnColumns();
    void refusedPostKeepsTheRow_data();
    void refusedPostKeepsTheRow();
    void duplicateNumberIsRefusedByIndex_data() { TestDatabase::addBackends(); }
    void duplicateNumberIsRefusedByIndex();
    void eventsRunInOrder_data() { TestDatabase::addBackends(); }
    void eventsRunInOrder();
    void newRecordRefusalAbandonsInsert_data() { TestDatabase::addBackends(); }
    void newRecordRefusalAbandonsInsert();
    void deleteAndCancel_data() { TestDatabase::addBackends(); }
    void deleteAndCancel();
    void clientSideSort_data() { TestDatabase::addBackends(); }
    void clientSideSort();
    void calculatedFields_data() { TestDatabase::addBackends(); }
    void calculatedFields();
    void connectionLossReopens();
    void readInPieces_data() { TestDatabase::addBackends(); }
    void readInPieces();
    void readInPiecesFails();
    void readerConvertsAndFreesConnection_data() { TestDatabase::addBackends(); }
    void readerConvertsAndFreesConnection();

    void controlsCounterSuppressesSignals();
    void displayFormats_data();
    void displayFormats();
    void modelEditsGoThroughPost_data() { TestDatabase::addBackends(); }
    void modelEditsGoThroughPost();
};

void TestDataSet::urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("roundTrip");
    QTest::newRow("sqlite") << "sqlite:/tmp/a b.db" << true << "sqlite:/tmp/a b.db";
    QTest::newRow("mysql with port") << "mysql://ana@db.local:3307/vindra" << true << "mysql://ana@db.local:3307/vindra";
    QTest::newRow("mysql socket") << "mysql://root@localhost/v?socket=/run/m.sock" << true << "mysql://root@localhost/v?socket=/run/m.sock";
    QTest::newRow("password in url refused") << "mysql://ana:secret@db/vindra" << false << "";
    QTest::newRow("no database") << "mysql://ana@db/" << false << "";
    QTest::newRow("unknown scheme") << "postgres://x/y" << false << "";
    QTest::newRow("sqlite without path") << "sqlite:" << false << "";
    QTest::newRow("cluster of three") << "mysql://ana@db1:3306,db2:3307,[fd00::3]:3308/vindra" << true
                                      << "mysql://ana@db1:3306,db2:3307,[fd00::3]:3308/vindra";
    QTest::newRow("cluster, default ports") << "mysql://ana@db1,db2/vindra" << true << "mysql://ana@db1,db2/vindra";
    QTest::newRow("cluster, an empty server") << "mysql://ana@db1,,db2/vindra" << false << "";
    QTest::newRow("cluster, a port that is no number") << "mysql://ana@db1,db2:x/vindra" << false << "";
    QTest::newRow("cluster, password in url refused") << "mysql://ana:secret@db1,db2/vindra" << false << "";
}

void TestDataSet::urls()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QFETCH(QString, roundTrip);
    try {
        const ConnectionUrl u = ConnectionUrl::parse(url);
        QVERIFY(valid);
        QCOMPARE(u.toString(), roundTrip);
    } catch (const Error& e) {
        QVERIFY2(!valid, qPrintable(e.message()));
        QVERIFY(!e.message().contains(QLatin1String("secret")));
    }
}

namespace {

// A server address that refuses at once: nothing listens on port 1.
const ServerAddress deadServer{QStringLiteral("127.0.0.1"), 1};

} // namespace

// A workstation that names several servers works on the first that answers.
void TestDataSet::firstServerThatAnswers()
{
    TestDatabase tdb(QStringLiteral("mariadb"));
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    ConnectionUrl url = ConnectionUrl::parse(tdb.url());
    const QVector<ServerAddress> live = url.servers();
    url.alternates = live;
    url.host = deadServer.host;
    url.port = deadServer.port;
    Connection c(url);
    c.connect();
    QCOMPARE(c.scalar(QStringLiteral("SELECT DATABASE()")).toString(), url.database);
    QCOMPARE(c.serverName(), live.first().port ? QStringLiteral("%1:%2").arg(live.first().host).arg(live.first().port) : live.first().host);

    // None answers: refused in the program's words, naming the servers.
    url.alternates = {deadServer, {QStringLiteral("127.0.0.1"), 2}};
    Connection none(url);
    try {
        none.connect();
        QFAIL("a connection without any server must be refused");
    } catch (const ConnectionLost&) {
        QFAIL("nothing was lost: there was never a connection");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Veza sa bazom mysql://")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("127.0.0.1:2")), qPrintable(e.message()));
    }
    QVERIFY(!none.isConnected());
}

// A server that goes away under a workstation: the next server that answers
// takes over (a server that does not answer is passed over), the user is told
// the action was not done, and the connection works on.
void TestDataSet::lostServerGivesWayToTheNext()
{
    TestDatabase tdb(QStringLiteral("mariadb"));
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    ConnectionUrl url = ConnectionUrl::parse(tdb.url());
    // On one server the dead one stands between it and itself; on a cluster
    // the next member follows.
    const bool cluster = !url.alternates.isEmpty();
    if (!cluster)
        url.alternates = {deadServer};
    else
        url.alternates.prepend(deadServer);
    Connection c(url);
    c.connect();
    const QString before = c.serverName();
    const qint64 session = c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    tdb.connection().execute(QStringLiteral("KILL %1").arg(session));
    try {
        c.scalar(QStringLiteral("SELECT 1"));
        QFAIL("a statement on a killed session must fail");
    } catch (const ConnectionLost& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Radnja nije izvršena")), qPrintable(e.message()));
        if (cluster)
            QVERIFY2(e.message().contains(QStringLiteral("prešao na server %1").arg(c.serverName())), qPrintable(e.message()));
        else
            QVERIFY2(e.message().contains(QStringLiteral("ponovo je uspostavljena")), qPrintable(e.message()));
    }
    QVERIFY(c.isConnected());
    QCOMPARE(c.serverName() != before, cluster);
    QCOMPARE(c.scalar(QStringLiteral("SELECT DATABASE()")).toString(), url.database);
}

void TestDataSet::concatAndParameters()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    QCOMPARE(c.scalar(QStringLiteral("SELECT CONCAT('a', 'b', 'c')")).toString(), QStringLiteral("abc"));
    QVERIFY(c.scalar(QStringLiteral("SELECT CONCAT('a', NULL)")).isNull());
    // A value with quotes, a backslash and a colon stays a value.
    const QString tricky = QStringLiteral("O'Brien \\ :x; DROP TABLE partner");
    c.exec(QStringLiteral("INSERT INTO partner (name, city) VALUES (:n, ':n')"), {{QStringLiteral("n"), tricky}});
    QCOMPARE(c.scalar(QStringLiteral("SELECT name FROM partner WHERE city = ':n'")).toString(), tricky);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner WHERE name = :n AND name = :n"), {{QStringLiteral("n"), tricky}}).toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(Error, c.exec(QStringLiteral("SELECT :missing")));
    QVERIFY_THROWS_EXCEPTION(Error, c.exec(QStringLiteral("SELECT * FROM no_such_table")));
}

// CONCAT gives the same on both backends, wherever it stands in a statement.
void TestDataSet::concatResults_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");  // null: the result is NULL
    const struct {
        const char* name;
        const char* expression;
        const char* result;
    } cases[] = {
        {"texts", "CONCAT('a', 'b', 'c')", "abc"},
        {"a NULL argument", "CONCAT('a', NULL, 'c')", nullptr},
        {"one argument", "CONCAT('a')", "a"},
        {"number made text", "CONCAT(2.5, '')", "2.5"},
        {"arithmetic argument", "CONCAT(1 + 2, 'x')", "3x"},
        {"nested", "CONCAT(CONCAT('a', 'b'), 'c')", "abc"},
        {"inside a function", "LOWER(CONCAT('A', 'B'))", "ab"},
        {"quotes, commas and parentheses in texts", "CONCAT('it''s', ')', ',(')", "it's),("},
        {"sub-select argument", "CONCAT('a', (SELECT 'b'))", "ab"},
        {"small letters", "concat('a', 'b')", "ab"},
        {"parameter", "CONCAT('x', :p, 'z')", "xyz"},
        {"inside a text", "'CONCAT(1, 2)'", "CONCAT(1, 2)"},
        {"another function's name", "GROUP_CONCAT('a')", "a"},
    };
    for (const QString& backend : TestDatabase::backends())
        for (const auto& c : cases)
            QTest::newRow(qPrintable(backend + QLatin1Char('/') + QLatin1String(c.name)))
                << backend << QString::fromUtf8(c.expression) << (c.result ? QString::fromUtf8(c.result) : QString());
}

void TestDataSet::concatResults()
{
    QFETCH(QString, backend);
    QFETCH(QString, expression);
    QFETCH(QString, result);
    TestDatabase t(backend, false);
    Params params;
    if (expression.contains(QLatin1String(":p")))
        params.append({QStringLiteral("p"), QStringLiteral("y")});
    const QVariant v = t.connection().scalar(QStringLiteral("SELECT ") + expression, params);
    QCOMPARE(v.isNull(), result.isNull());
    if (!result.isNull())
        QCOMPARE(v.toString(), result);
}

void TestDataSet::transactionRollsBack()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    try {
        Connection::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO partner (name) VALUES ('A')"));
        c.exec(QStringLiteral("INSERT INTO partner (no_column) VALUES ('B')"));
        tr.commit();
        QFAIL("the second statement must fail");
    } catch (const Error&) {
    }
    QVERIFY(!c.inTransaction());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 0);
    {
        Connection::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO partner (name) VALUES ('A')"));
        tr.commit();
    }
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 1);
}

void TestDataSet::migrationIsIdempotentAndRefusesNewer()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    QCOMPARE(Schema::version(c), Schema::latestVersion());
    const int steps = c.scalar(QStringLiteral("SELECT COUNT(*) FROM schema_version")).toInt();
    Schema::migrate(c);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM schema_version")).toInt(), steps);
    c.exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (99)"));
    try {
        Schema::migrate(c);
        QFAIL("a newer database must be refused");
    } catch (const Error& e) {
        QVERIFY(e.message().contains(QLatin1String("99")));
    }
    // The column default of the status shows in the schema.
    QCOMPARE(c.tableInfo(QStringLiteral("salesheet")).column(QStringLiteral("status"))->defaultValue.toString(), QStringLiteral("0"));
    QCOMPARE(c.tableInfo(QStringLiteral("salesheet")).column(QStringLiteral("docname"))->size, 50);
}

void TestDataSet::errandNumbersMigrateToTheirPeriod_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("format");  // empty: none stored, the program's default
    QTest::addColumn<QStringList>("periods");  // of the rows below, in their order
    const QStringList years{"2025", "2025", "2026", "2025", "2025"};
    for (const QString& b : TestDatabase::backends()) {
        QTest::addRow("%s: default format, per year", qPrintable(b)) << b << QString() << years;
        QTest::addRow("%s: per year", qPrintable(b)) << b << "{g}{g}{g}" << years;
        QTest::addRow("%s: per month", qPrintable(b)) << b << "{m}{m}/mm"
                                                     << QStringList{"2025-03", "2025-04", "2026-03", "2025-03", "2025-03"};
        QTest::addRow("%s: per day", qPrintable(b)) << b << "{d}{d}/dd.mm"
                                                   << QStringList{"2025-03-05", "2025-04-05", "2026-03-05", "2025-03-05", "2025-03-05"};
        QTest::addRow("%s: no counter", qPrintable(b)) << b << "R-yy" << QStringList{"", "", "", "", ""};
    }
}

// A database from before errand numbers were unique gets each errand's period
// from the stored format; of a number stored twice in one period only the first
// takes it, so that the key holds from then on and the history stays.
void TestDataSet::errandNumbersMigrateToTheirPeriod()
{
    QFETCH(QString, backend);
    QFETCH(QString, format);
    QFETCH(QStringList, periods);
    TestDatabase t(backend, true);
    QVERIFY2(t.isOpen(), qPrintable(t.error()));
    Connection& c = t.connection();
    // Back to the version before the key.
    c.exec(c.dialect().embedded() ? QStringLiteral("DROP INDEX errand_type_period_number")
                                          : QStringLiteral("DROP INDEX errand_type_period_number ON errand"));
    c.exec(QStringLiteral("ALTER TABLE errand DROP COLUMN numberperiod"));
    c.exec(QStringLiteral("DROP TABLE numbering"));
    c.exec(QStringLiteral("DELETE FROM schema_version WHERE version = 9"));
    if (!format.isEmpty())
        c.exec(QStringLiteral("INSERT INTO settings (section, ident, value) VALUES ('Errand', 'ErrNumFmt', :f)"),
               {{QStringLiteral("f"), format}});
    // One number in two months of a year and in the next year, one stored twice
    // in a month, one of another type.
    const QList<std::tuple<QString, QString, QString>> rows{
        {"2025-03-05", "R", "001"}, {"2025-04-05", "R", "001"}, {"2026-03-05", "R", "001"},
        {"2025-03-05", "R", "001"}, {"2025-03-05", "X", "001"}};
    QList<qint64> ids;
    for (const auto& [date, type, number] : rows)
        ids << c.exec(QStringLiteral("INSERT INTO errand (erranddate, errandtype, number, status) VALUES (:d, :t, :n, 'p')"),
                      {{QStringLiteral("d"), date}, {QStringLiteral("t"), type}, {QStringLiteral("n"), number}})
                   .lastInsertId()
                   .toLongLong();

    Schema::migrate(c);
    QCOMPARE(Schema::version(c), Schema::latestVersion());
    const bool yearly = periods.first().size() == 4;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant stored = c.scalar(QStringLiteral("SELECT numberperiod FROM errand WHERE errandid = :id"), {{QStringLiteral("id"), ids[i]}});
        // The second of one year's pair, or the twin of one month, stays without.
        const bool twin = i == 3 || (yearly && i == 1);
        QCOMPARE(stored.toString(), twin ? QString() : periods[i]);
        QCOMPARE(stored.isNull(), twin || periods[i].isEmpty());
    }
    if (periods.first().isEmpty())
        return;
    // From now on the key refuses the number again in its period, and lets
    // it stand in another.
    const auto add = [&](const QString& period) {
        c.exec(QStringLiteral("INSERT INTO errand (erranddate, errandtype, number, status, numberperiod) "
                              "VALUES ('2025-03-05', 'R', '001', 'p', :p)"),
               {{QStringLiteral("p"), period}});
    };
    QVERIFY_THROWS_EXCEPTION(DuplicateKey, add(periods.first()));
    add(QStringLiteral("2027"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM errand WHERE numberperiod = '2027'")).toInt(), 1);
}

void TestDataSet::idsOutsideInt32AreErrors()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    c.exec(QStringLiteral("INSERT INTO salesheet (salesheetid, documentdate, partnerid, userid) VALUES (3000000000, '2024-01-01', 1, 1)"));
    c.exec(QStringLiteral("INSERT INTO salesheet (salesheetid, documentdate, partnerid, userid) VALUES (2147483647, '2024-01-02', 1, 1)"));
    auto q = sheetQuery(c);
    q->setSortedFields(QStringLiteral("salesheetid"));
    q->open();
    QCOMPARE(q->field(QStringLiteral("salesheetid")).asInteger(), 2147483647);
    QCOMPARE(q->field(QStringLiteral("salesheetid")).asLargeInt(), Q_INT64_C(2147483647));
    q->next();
    QCOMPARE(q->field(QStringLiteral("salesheetid")).asLargeInt(), Q_INT64_C(3000000000));
    QVERIFY_THROWS_EXCEPTION(Error, q->field(QStringLiteral("salesheetid")).asInteger());
}

void TestDataSet::navigationAndBookmarks()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    auto q = sheetQuery(c);
    q->open();
    QVERIFY(q->isEmpty());
    QVERIFY(q->bof() && q->eof());
    q->close();
    for (int i = 1; i <= 3; ++i)
        addSheet(c, i, QStringLiteral("2024-03-0%1").arg(i), QStringLiteral("%1/24").arg(i));
    q->setSortedFields(QStringLiteral("salesheetid"));
    q->open();
    QCOMPARE(q->recordCount(), 3);
    QVERIFY(q->bof() && !q->eof());
    q->prior();
    QVERIFY(q->bof());
    q->next();
    q->next();
    QCOMPARE(q->field(QStringLiteral("docname")).asString(), QStringLiteral("3/24"));
    QVERIFY(!q->eof());
    q->next();
    QVERIFY(q->eof());
    QCOMPARE(q->field(QStringLiteral("docname")).asString(), QStringLiteral("3/24"));
    const auto b = q->bookmark();
    q->first();
    QCOMPARE(q->field(QStringLiteral("partnername")).asString(), QStringLiteral("Staklorez d.o.o."));
    QCOMPARE(q->field(QStringLiteral("responsibleperson")).asString(), QStringLiteral("Mira Jovanović"));
    QCOMPARE(q->field(QStringLiteral("documentdate")).asDate(), QDate(2024, 3, 1));
    QVERIFY(q->gotoBookmark(b));
    QCOMPARE(q->field(QStringLiteral("salesheetid")).asInteger(), 3);
    QVERIFY(q->locate(QStringLiteral("docname"), QStringLiteral("2/24")));
    QCOMPARE(q->recNo(), 1);
    QVERIFY(!q->locate(QStringLiteral("docname"), QStringLiteral("9/24")));
    QCOMPARE(q->recNo(), 1);
    q->last();
    QVERIFY(q->eof());
    QCOMPARE(q->field(QStringLiteral("salesheetid")).asInteger(), 3);
}

void TestDataSet::appendFillsDefaultsAndReadsIdBack()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 7, QStringLiteral("2024-01-01"), QStringLiteral("1/24"));
    auto q = sheetQuery(c);
    q->open();
    q->append();
    QCOMPARE(q->state(), DataSet::State::Insert);
    QCOMPARE(q->field(QStringLiteral("status")).asString(), QStringLiteral("0"));
    QVERIFY(q->field(QStringLiteral("salesheetid")).isNull());
    q->field(QStringLiteral("documentdate")).setValue(QDate(2024, 5, 6));
    q->field(QStringLiteral("partnerid")).setValue(1);
    q->field(QStringLiteral("userid")).setValue(1);
    q->field(QStringLiteral("docname")).setValue(QStringLiteral("2/24"));
    // A joined column changes what is shown, never what is stored.
    q->field(QStringLiteral("responsibleperson")).setValue(QStringLiteral("Neko Drugi"));
    q->post();
    QCOMPARE(q->state(), DataSet::State::Browse);
    const int id = q->field(QStringLiteral("salesheetid")).asInteger();
    QVERIFY(id > 7);
    QCOMPARE(c.scalar(QStringLiteral("SELECT documentdate FROM salesheet WHERE salesheetid = :i"), {{QStringLiteral("i"), id}}).toDate(), QDate(2024, 5, 6));
    QCOMPARE(c.scalar(QStringLiteral("SELECT status FROM salesheet WHERE salesheetid = :i"), {{QStringLiteral("i"), id}}).toString(), QStringLiteral("0"));
    QCOMPARE(q->field(QStringLiteral("responsibleperson")).asString(), QStringLiteral("Neko Drugi"));
    q->refresh();
    QVERIFY(q->locate(QStringLiteral("salesheetid"), id));
    QCOMPARE(q->field(QStringLiteral("responsibleperson")).asString(), QStringLiteral("Mira Jovanović"));
}

void TestDataSet::updateWritesOnlyChangedOwnColumns()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 1, QStringLiteral("2024-01-01"), QStringLiteral("1/24"));
    auto q = sheetQuery(c);
    q->open();
    // Another workstation changes the comment meanwhile; our edit of the advance
    // payment must not write our stale comment back over it.
    auto other = t.openAnother();
    other->exec(QStringLiteral("UPDATE salesheet SET comment = 'drugi' WHERE salesheetid = 1"));
    q->edit();
    q->field(QStringLiteral("advpayment")).setValue(12.5);
    q->post();
    QCOMPARE(c.scalar(QStringLiteral("SELECT comment FROM salesheet WHERE salesheetid = 1")).toString(), QStringLiteral("drugi"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT advpayment FROM salesheet WHERE salesheetid = 1")).toDouble(), 12.5);
    // A row deleted by someone else is reported, not silently lost.
    other->exec(QStringLiteral("DELETE FROM salesheet WHERE salesheetid = 1"));
    q->edit();
    q->field(QStringLiteral("advpayment")).setValue(1.0);
    QVERIFY_THROWS_EXCEPTION(Error, q->post());
    QCOMPARE(q->state(), DataSet::State::Edit);
}

void TestDataSet::refusedPostKeepsTheRow_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
        QTest::newRow(qPrintable(b + "/required date")) << b << "documentdate" << QVariant() << "Datum";
        QTest::newRow(qPrintable(b + "/too long name")) << b << "docname" << QVariant(QString(51, QLatin1Char('x'))) << "50";
    }
}

void TestDataSet::refusedPostKeepsTheRow()
{
    QFETCH(QString, backend);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    auto q = sheetQuery(c);
    q->open();
    q->field(QStringLiteral("documentdate")).def().label = QStringLiteral("Datum");
    q->field(QStringLiteral("documentdate")).def().required = true;
    q->append();
    q->field(QStringLiteral("documentdate")).setValue(QDate(2024, 1, 1));
    q->field(QStringLiteral("partnerid")).setValue(1);
    q->field(QStringLiteral("userid")).setValue(1);
    q->field(QStringLiteral("comment")).setValue(QStringLiteral("moj tekst"));
    q->field(field).setValue(value);
    try {
        q->post();
        QFAIL("post must be refused");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QCOMPARE(q->state(), DataSet::State::Insert);
    QCOMPARE(q->field(QStringLiteral("comment")).asString(), QStringLiteral("moj tekst"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), 0);
}

void TestDataSet::duplicateNumberIsRefusedByIndex()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 1, QStringLiteral("2024-01-01"), QStringLiteral("1/24"));
    auto q = sheetQuery(c);
    q->open();
    q->append();
    q->field(QStringLiteral("documentdate")).setValue(QDate(2024, 1, 2));
    q->field(QStringLiteral("partnerid")).setValue(1);
    q->field(QStringLiteral("userid")).setValue(1);
    q->field(QStringLiteral("docname")).setValue(QStringLiteral("1/24"));
    QVERIFY_THROWS_EXCEPTION(DuplicateKey, q->post());
    QCOMPARE(q->state(), DataSet::State::Insert);
    QCOMPARE(q->field(QStringLiteral("docname")).asString(), QStringLiteral("1/24"));
}

void TestDataSet::eventsRunInOrder()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 1, QStringLiteral("2024-01-01"), QStringLiteral("1/24"));
    auto q = sheetQuery(c);
    QStringList log;
    q->onNewRecord = [&](DataSet& ds) { log << "new"; ds.field(QStringLiteral("documentdate")).setValue(QDate(2024, 2, 2)); };
    q->beforePost = [&](DataSet& ds) { log << "beforePost:" + ds.field(QStringLiteral("docname")).asString(); };
    q->afterPost = [&](DataSet& ds) { log << "afterPost:" + QString::number(ds.field(QStringLiteral("salesheetid")).isNull()); };
    q->beforeDelete = [&](DataSet& ds) {
        log << "beforeDelete";
        if (ds.field(QStringLiteral("docname")).asString() == QLatin1String("1/24"))
            throw Error(QStringLiteral("ne"));
    };
    q->open();
    q->append();
    QCOMPARE(q->field(QStringLiteral("documentdate")).asDate(), QDate(2024, 2, 2));
    q->field(QStringLiteral("partnerid")).setValue(1);
    q->field(QStringLiteral("userid")).setValue(1);
    q->field(QStringLiteral("docname")).setValue(QStringLiteral("2/24"));
    q->post();
    QVERIFY(q->locate(QStringLiteral("docname"), QStringLiteral("1/24")));
    QVERIFY_THROWS_EXCEPTION(Error, q->remove());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), 2);
    QCOMPARE(log, QStringList({"new", "beforePost:2/24", "afterPost:0", "beforeDelete"}));
}

void TestDataSet::newRecordRefusalAbandonsInsert()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 1, QStringLiteral("2024-01-01"), QStringLiteral("1/24"));
    auto q = sheetQuery(c);
    q->onNewRecord = [](DataSet&) { throw Error(QStringLiteral("nema modula")); };
    q->open();
    QVERIFY_THROWS_EXCEPTION(Error, q->append());
    QCOMPARE(q->state(), DataSet::State::Browse);
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->field(QStringLiteral("docname")).asString(), QStringLiteral("1/24"));
}

void TestDataSet::deleteAndCancel()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    for (int i = 1; i <= 3; ++i)
        addSheet(c, i, QStringLiteral("2024-01-0%1").arg(i), QStringLiteral("%1/24").arg(i));
    auto q = sheetQuery(c);
    q->setSortedFields(QStringLiteral("salesheetid"));
    q->open();
    q->setRecNo(1);
    q->edit();
    q->field(QStringLiteral("comment")).setValue(QStringLiteral("x"));
    q->cancel();
    QVERIFY(q->field(QStringLiteral("comment")).isNull());
    q->append();
    q->cancel();
    QCOMPARE(q->recordCount(), 3);
    QCOMPARE(q->recNo(), 1);
    q->remove();
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->field(QStringLiteral("salesheetid")).asInteger(), 3);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE salesheetid = 2")).toInt(), 0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), 2);
}

void TestDataSet::clientSideSort()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 1, QStringLiteral("2024-01-05"), QStringLiteral("a"));
    addSheet(c, 2, QStringLiteral("2024-02-01"), QStringLiteral("b"));
    addSheet(c, 3, QStringLiteral("2024-01-05"), QStringLiteral("c"));
    addSheet(c, 4, QStringLiteral("2023-12-31"), QStringLiteral("d"));
    auto q = sheetQuery(c);
    q->open();
    q->setSortedFields(QStringLiteral("documentdate DESC, salesheetid DESC"));
    QStringList order;
    for (q->first(); !q->eof(); q->next())
        order << q->field(QStringLiteral("docname")).asString();
    QCOMPARE(order, QStringList({"b", "c", "a", "d"}));
    q->close();
    q->open();
    q->first();
    QCOMPARE(q->field(QStringLiteral("docname")).asString(), QStringLiteral("b"));
}

void TestDataSet::calculatedFields()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 1, QStringLiteral("2024-01-01"), QStringLiteral("1/24"));
    c.exec(QStringLiteral("INSERT INTO product (productid, name, price) VALUES (5, 'Staklo 4mm', 10)"));
    c.exec(QStringLiteral("INSERT INTO salesheetitem (salesheetid, width, height, quantity, productid, price) VALUES (1, 200, 150, 3, 5, 10)"));
    c.exec(QStringLiteral("INSERT INTO salesheetitem (salesheetid, width, height, quantity, productid, price) VALUES (1, 100, 100, 1, 5, 10)"));
    Query q(&c);
    q.setTable(QStringLiteral("salesheetitem"), QStringLiteral("salesheetitemid"));
    q.setSql(QStringList{QStringLiteral("SELECT si.*, CONCAT(p.name, '') AS productname FROM salesheetitem AS si"),
                         QStringLiteral("LEFT JOIN product AS p ON si.productid = p.productid WHERE si.salesheetid = :iddocument")});
    q.setParam(QStringLiteral("iddocument"), 1);
    for (const char* n : {"salesheetitemid", "salesheetid", "width", "height", "quantity", "productid", "price", "description", "color", "tax"}) {
        FieldDef d;
        d.name = QString::fromLatin1(n);
        d.type = QByteArray(n).endsWith("id") ? FieldType::Id : (QByteArray(n) == "description" || QByteArray(n) == "color" ? FieldType::String : FieldType::Double);
        q.addField(d);
    }
    q.addField({QStringLiteral("productname"), FieldType::String, 100, QStringLiteral("Naziv"), {}, false, FieldKind::Joined});
    q.addField({QStringLiteral("area"), FieldType::Double, 0, QStringLiteral("Površina"), QStringLiteral("0.00"), false, FieldKind::Calculated});
    int calls = 0;
    q.onCalcFields = [&](DataSet& ds) {
        ++calls;
        ds.field(QStringLiteral("area")).setValue(ds.field(QStringLiteral("width")).asDouble() * ds.field(QStringLiteral("height")).asDouble() / 10000);
    };
    q.setSortedFields(QStringLiteral("salesheetitemid"));
    q.open();
    QVERIFY(calls >= 2);
    QCOMPARE(q.field(QStringLiteral("area")).asDouble(), 3.0);
    QCOMPARE(q.displayTextAt(1, q.field(QStringLiteral("area")).index()), QLocale().toString(1.0, 'f', 2));
    q.edit();
    q.field(QStringLiteral("width")).setValue(100.0);
    QCOMPARE(q.field(QStringLiteral("area")).asDouble(), 1.5);
    q.post();
    QCOMPARE(c.scalar(QStringLiteral("SELECT width FROM salesheetitem WHERE salesheetitemid = :i"), {{QStringLiteral("i"), q.field(QStringLiteral("salesheetitemid")).asInteger()}}).toDouble(), 100.0);
    QCOMPARE(q.field(QStringLiteral("productname")).asString(), QStringLiteral("Staklo 4mm"));
    // A calculated field is refused outside the calculation when browsing.
    QVERIFY_THROWS_EXCEPTION(Error, q.field(QStringLiteral("width")).setValue(1.0));
}

namespace {

// Ends c's session from another session on the server c is on (of a
// cluster, the one it went on to after a loss).
void killSession(Connection& c, const QString& url)
{
    ConnectionUrl u = ConnectionUrl::parse(url);
    for (const ServerAddress& a : u.servers())
        if ((a.port ? QStringLiteral("%1:%2").arg(a.host).arg(a.port) : a.host) == c.serverName()) {
            u.host = a.host;
            u.port = a.port;
        }
    u.alternates.clear();
    const qint64 id = c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    Connection killer(u, qEnvironmentVariable("VINDRA_DB_PASSWORD"));
    killer.exec(QStringLiteral("KILL %1").arg(id));
}

} // namespace

void TestDataSet::connectionLossReopens()
{
    if (!qEnvironmentVariableIsSet("VINDRA_TEST_MARIADB"))
        QSKIP("needs the private MariaDB server of ./test");
    TestDatabase t(QStringLiteral("mariadb"), true);
    Connection& c = t.connection();
    killSession(c, t.url());
    QVERIFY_THROWS_EXCEPTION(ConnectionLost, c.exec(QStringLiteral("SELECT 1")));
    QVERIFY(c.isConnected());
    QCOMPARE(c.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    // Inside a transaction nothing is run again: the transaction is gone as a whole.
    c.exec(QStringLiteral("INSERT INTO partner (name) VALUES ('prvi')"));
    {
        Connection::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO partner (name) VALUES ('drugi')"));
        killSession(c, t.url());
        QVERIFY_THROWS_EXCEPTION(ConnectionLost, c.exec(QStringLiteral("INSERT INTO partner (name) VALUES ('treći')")));
    }
    QVERIFY(!c.inTransaction());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 1);
}

// A long list shows its first records at once and reads the rest while the
// event loop runs, or at once where the rest is needed: moving past them,
// finding a record, the last record, another statement on the connection.
void TestDataSet::readInPieces()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    constexpr int count = 1200;
    InsertBulkSheets(c, count);
    const QStringList ordered = sheetSql + QStringList{QStringLiteral("ORDER BY s.documentdate DESC, s.salesheetid DESC")};
    const auto q = sheetQuery(c);
    q->setSql(ordered);
    q->setSortedFields(QStringLiteral("documentdate DESC, salesheetid DESC"));
    q->setFirstPiece(50);
    DataSetModel model(q.get());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // In order, every record once.
    const auto checkAll = [&] {
        QCOMPARE(q->recordCount(), count);
        QSet<qint64> ids;
        for (int r = 0; r < count; ++r) {
            ids.insert(q->valueAt(r, q->field(QStringLiteral("salesheetid")).index()).toLongLong());
            if (r > 0) {
                const QDate a = q->valueAt(r - 1, q->field(QStringLiteral("documentdate")).index()).toDate();
                const QDate b = q->valueAt(r, q->field(QStringLiteral("documentdate")).index()).toDate();
                QVERIFY(a >= b);
            }
        }
        QCOMPARE(ids.size(), count);
    };

    q->open();
    QCOMPARE(q->recordCount(), 50);
    QVERIFY(q->isFetching());
    for (int i = 0; i < 60; ++i)
        q->next();
    QCOMPARE(q->recNo(), 60);
    QVERIFY(!q->eof());
    const QVariant at60 = q->field(QStringLiteral("salesheetid")).value();
    resets.clear();
    QTRY_VERIFY(!q->isFetching());
    checkAll();
    QCOMPARE(model.rowCount(), count);
    QVERIFY(!inserted.isEmpty());
    QCOMPARE(resets.count(), 0);  // the grid keeps its place while the rest comes in
    QCOMPARE(q->field(QStringLiteral("salesheetid")).value(), at60);

    // Needed at once.
    q->close();
    q->open();
    QVERIFY(q->locate(QStringLiteral("docname"), QStringLiteral("0/20")));
    checkAll();
    q->refresh();
    QCOMPARE(q->field(QStringLiteral("docname")).asString(), QStringLiteral("0/20"));
    q->close();
    q->open();
    q->last();
    QVERIFY(q->eof());
    checkAll();
    q->close();
    q->open();
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), count);
    QVERIFY(!q->isFetching());
    checkAll();
    // A write does not meet a half-read list.
    q->close();
    q->open();
    c.exec(QStringLiteral("UPDATE salesheet SET documentdate = '2030-01-01' WHERE docname = '0/20'"));
    checkAll();
    QCOMPARE(q->valueAt(count - 1, q->field(QStringLiteral("docname")).index()).toString(), QStringLiteral("0/20"));

    // The client-side order decides when the database's differs.
    q->close();
    q->setSql(sheetSql + QStringList{QStringLiteral("ORDER BY s.salesheetid")});
    q->setSortedFields(QStringLiteral("salesheetid DESC"));
    q->open();
    q->fetchAll();
    QCOMPARE(q->recordCount(), count);
    QVERIFY(q->valueAt(0, 0).toLongLong() > q->valueAt(count - 1, 0).toLongLong());

    // Closed half-read, the connection is free; a connection that goes takes the rest with it.
    q->close();
    q->open();
    q->close();
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM user")).toInt(), 1);
    {
        Query own;
        own.setSql(ordered);
        own.setFirstPiece(10);
        const std::unique_ptr<Connection> other = t.openAnother();
        own.setConnection(other.get());
        own.open();
        QVERIFY(own.isFetching());
        own.setConnection(nullptr);
        QVERIFY(!own.isFetching());
        QCOMPARE(own.recordCount(), 10);
        own.close();
        {
            const std::unique_ptr<Connection> going = t.openAnother();
            own.setConnection(going.get());
            own.open();
            QVERIFY(own.isFetching());
        }
        QVERIFY(!own.isFetching());
        QCOMPARE(own.recordCount(), 10);
        own.close();
        own.setConnection(other.get());
        own.open();
        other->disconnect();
        QVERIFY(!own.isFetching());
        own.close();
        other->connect();
        own.open();
        own.fetchAll();
        QCOMPARE(own.recordCount(), count);
    }
}

// A failure while the rest is read: a caller that moves on gets the error; one
// no caller waits for is told by a signal. The records read so far stay.
void TestDataSet::readInPiecesFails()
{
    PiecesDataSet moved(100, 10, 10);
    moved.open();
    moved.setRecNo(9);
    QVERIFY_THROWS_EXCEPTION(Error, moved.next());
    QCOMPARE(moved.recordCount(), 10);
    QVERIFY(!moved.isFetching());

    PiecesDataSet waited(5000, 10, 3000);
    QSignalSpy failed(&waited, &DataSet::readFailed);
    waited.open();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("čitanje prekinuto"));
    QCOMPARE((waited.recordCount() - 10) % 500, 0);  // whole pieces
    QVERIFY(waited.recordCount() >= 10 && waited.recordCount() <= 3000);
    QVERIFY(!waited.isFetching());
    waited.last();
    QCOMPARE(waited.field(QStringLiteral("n")).asInteger(), waited.recordCount());
}

// A list is read straight from the database's own library; every type arrives
// as the field expects it, and a read that fails or stops early leaves the
// connection ready for the next statement.
void TestDataSet::readerConvertsAndFreesConnection()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 1, QStringLiteral("2024-01-01"), QStringLiteral("1/24"));
    addSheet(c, 2, QStringLiteral("2024-02-29"), QStringLiteral("2/24"));
    c.exec(QStringLiteral("UPDATE salesheet SET advpayment = 12.5, comment = 'Čaša' WHERE salesheetid = 2"));
    c.exec(QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula, ask) VALUES (1, 5, '', 1)"));

    const auto q = sheetQuery(c);
    q->setSortedFields(QStringLiteral("salesheetid"));
    q->open();
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->field(QStringLiteral("documentdate")).asDate(), QDate(2024, 1, 1));
    QVERIFY(q->field(QStringLiteral("advpayment")).isNull());
    QVERIFY(q->field(QStringLiteral("comment")).isNull());
    QCOMPARE(q->field(QStringLiteral("partnername")).asString(), QStringLiteral("Staklorez d.o.o."));
    QCOMPARE(q->field(QStringLiteral("responsibleperson")).asString(), QStringLiteral("Mira Jovanović"));
    q->next();
    QCOMPARE(q->field(QStringLiteral("documentdate")).asDate(), QDate(2024, 2, 29));
    QCOMPARE(q->field(QStringLiteral("advpayment")).asDouble(), 12.5);
    QCOMPARE(q->field(QStringLiteral("comment")).asString(), QStringLiteral("Čaša"));
    QCOMPARE(q->field(QStringLiteral("partnername")).asString(), QStringLiteral("Staklorez d.o.o."));

    Query totals(&c);
    totals.setSql({QStringLiteral("SELECT COUNT(*) AS n, SUM(advpayment) AS total, MAX(docname) AS last FROM salesheet")});
    totals.open();
    QCOMPARE(totals.field(QStringLiteral("n")).asInteger(), 2);
    QCOMPARE(totals.field(QStringLiteral("total")).asDouble(), 12.5);
    QCOMPARE(totals.field(QStringLiteral("last")).asString(), QStringLiteral("2/24"));

    Query materials(&c);
    materials.setTable(QStringLiteral("salesheetitemmaterial"), QStringLiteral("salesheetitemmaterialid"));
    materials.setSql({QStringLiteral("SELECT * FROM salesheetitemmaterial")});
    materials.open();
    QVERIFY(materials.field(QStringLiteral("ask")).asBoolean());

    Query missing(&c);
    missing.setSql({QStringLiteral("SELECT * FROM partner")});
    missing.addField({QStringLiteral("nosuch"), FieldType::String});
    QVERIFY_THROWS_EXCEPTION(Error, missing.open());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 1);

    Query wrong(&c);
    wrong.setSql({QStringLiteral("SELECT * FROM no_such_table")});
    QVERIFY_THROWS_EXCEPTION(Error, wrong.open());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM user")).toInt(), 1);

    if (backend == QLatin1String("mariadb")) {
        killSession(c, t.url());
        q->close();
        QVERIFY_THROWS_EXCEPTION(ConnectionLost, q->open());
        q->open();
        QCOMPARE(q->recordCount(), 2);
    }
}

void TestDataSet::controlsCounterSuppressesSignals()
{
    MemDataSet m({{QStringLiteral("n"), FieldType::Integer}});
    for (int i = 0; i < 3; ++i) {
        m.append();
        m.field(QStringLiteral("n")).setValue(i);
        m.post();
    }
    QSignalSpy scrolls(&m, &DataSet::scrolled);
    QSignalSpy resets(&m, &DataSet::layoutReset);
    m.disableControls();
    m.disableControls();
    m.first();
    m.next();
    m.enableControls();
    QCOMPARE(scrolls.count(), 0);
    m.enableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(scrolls.count(), 1);
    QCOMPARE(m.field(QStringLiteral("n")).asInteger(), 1);
    m.emptyDataSet();
    QVERIFY(m.isEmpty());
    QVERIFY(m.isActive());
}

void TestDataSet::displayFormats_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals C") << "C" << 1234.5 << "0.00" << "1234.50";
    QTest::newRow("two decimals sr") << "sr_Latn_RS" << 1234.5 << "0.00" << "1234,50";
    QTest::newRow("rounds") << "C" << 0.125 << "0.00" << "0.13";
    QTest::newRow("optional decimals") << "C" << 2.5 << "0.###" << "2.5";
    QTest::newRow("optional none") << "C" << 100.0 << "0.###" << "100";
    QTest::newRow("optional three") << "sr_Latn_RS" << 0.1234 << "0.###" << "0,123";
    QTest::newRow("negative zero") << "C" << -0.001 << "0.00" << "0.00";
    QTest::newRow("negative") << "C" << -3.456 << "0.00" << "-3.46";
}

void TestDataSet::displayFormats()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    MemDataSet m({{QStringLiteral("x"), FieldType::Double, 0, {}, format}});
    m.append();
    m.field(QStringLiteral("x")).setValue(value);
    m.post();
    const QString shown = m.field(QStringLiteral("x")).displayText();
    QLocale::setDefault(saved);
    QCOMPARE(shown, text);
}

void TestDataSet::modelEditsGoThroughPost()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 1, QStringLiteral("2024-01-01"), QStringLiteral("1/24"));
    auto q = sheetQuery(c);
    int beforePosts = 0;
    q->beforePost = [&](DataSet&) { ++beforePosts; };
    q->open();
    q->field(QStringLiteral("status")).onGetText = [](const Field& f, QString& text, bool display) {
        text = display && f.asString() == QLatin1String("0") ? QStringLiteral("Otvoren") : QString();
    };
    DataSetModel model(q.get());
    model.setColumns({QStringLiteral("docname"), QStringLiteral("status"), QStringLiteral("comment")});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("docname"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Otvoren"));
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("iz tabele")));
    QCOMPARE(q->state(), DataSet::State::Edit);
    q->post();
    QCOMPARE(beforePosts, 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT comment FROM salesheet WHERE salesheetid = 1")).toString(), QStringLiteral("iz tabele"));
}

void TestDataSet::engineTexts_data()
{
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("lead"); // the Serbian text the message begins with
    QTest::newRow("sqlite busy") << true << "5" << "database is locked" << "Baza je zauzeta";
    QTest::newRow("sqlite busy, extended code") << true << "517" << "database is locked" << "Baza je zauzeta";
    QTest::newRow("sqlite read-only") << true << "8" << "attempt to write a readonly database" << "Datoteka baze je samo za čitanje";
    QTest::newRow("sqlite read-only, text alone") << true << "" << "attempt to write a readonly database"
                                                  << "Datoteka baze je samo za čitanje";
    QTest::newRow("sqlite full disk") << true << "13" << "database or disk is full" << "Disk je pun";
    QTest::newRow("sqlite not a database") << true << "26" << "file is not a database" << "Datoteka nije baza podataka";
    QTest::newRow("sqlite unique") << true << "2067" << "UNIQUE constraint failed: user.username" << "Takav zapis već postoji";
    QTest::newRow("mariadb access denied") << false << "1045" << "Access denied for user 'ana'@'localhost' (using password: YES)"
                                           << "Server baze je odbio prijavu korisnika „ana“";
    QTest::newRow("mariadb no rights on the database") << false << "1044" << "Access denied for user 'ana'@'%' to database 'radnja'"
                                                       << "Nalog na serveru nema pristup bazi „radnja“";
    QTest::newRow("mariadb command denied") << false << "1142" << "INSERT command denied to user 'ana'@'localhost' for table 'salesheet'"
                                            << "Nalog na serveru nema pravo na ovu radnju";
    QTest::newRow("mariadb unknown database") << false << "1049" << "Unknown database 'radnjaa'" << "Baza „radnjaa“ ne postoji";
    QTest::newRow("mariadb no server") << false << "2002" << "Can't connect to local server through socket '/x.sock' (2)"
                                       << "Server baze nije dostupan";
    QTest::newRow("mariadb lock wait") << false << "1205" << "Lock wait timeout exceeded; try restarting transaction"
                                       << "Iste podatke upravo menja druga radna stanica";
    QTest::newRow("mariadb duplicate") << false << "1062" << "Duplicate entry '1/24' for key 'salesheet_docname'"
                                       << "Takav zapis već postoji";
    QTest::newRow("unknown stays as it is") << false << "1146" << "Table 'radnja.nema' doesn't exist" << "Greška baze: Table";
}

void TestDataSet::engineTexts()
{
    QFETCH(bool, sqlite);
    QFETCH(QString, code);
    QFETCH(QString, engine);
    QFETCH(QString, lead);
    const QSqlError error(QStringLiteral("driver text"), engine, QSqlError::StatementError, code);
    const QString message = db::engineMessage(error, db::Dialect::of(sqlite ? db::Backend::SQLite : db::Backend::MariaDB));
    QVERIFY2(message.startsWith(lead), qPrintable(message));
    // The engine's own words stay, as a detail under the Serbian ones.
    QVERIFY2(message.contains(engine), qPrintable(message));
}

// The engine's refusal reaches the user in Serbian, from the real engine.
void TestDataSet::refusedAccount()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    if (backend == QLatin1String("sqlite")) {
        // An SQLite file that another connection is writing: busy past the timeout.
        db::Connection& c = tdb.connection();
        c.execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        const auto other = tdb.openAnother();
        other->database().setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
        other->disconnect();
        other->connect();
        db::Connection::Transaction holding(c, true);
        c.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        try {
            other->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
            QFAIL("a write past a held lock must fail");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Baza je zauzeta")), qPrintable(e.message()));
        }
        return;
    }
    db::ConnectionUrl url = db::ConnectionUrl::parse(tdb.url());
    url.user = QStringLiteral("nepostojeci");
    db::Connection c(url, QStringLiteral("pogresna"));
    try {
        c.connect();
        QFAIL("an unknown account must be refused");
    } catch (const db::Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Server baze je odbio prijavu korisnika „nepostojeci“")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("Access denied")), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QStringLiteral("pogresna")), "a password is never shown");
    }
}

void TestDataSet::lostConnection_data()
{
    // Only a server can go away under a connection.
    QTest::addColumn<bool>("serverBack");
    if (!TestDatabase::backends().contains(QStringLiteral("mariadb")))
        return;
    QTest::newRow("mariadb: re-established") << true;
    // An account dropped on one server of a cluster is gone from the others
    // only a moment later, so there the reconnect may still succeed.
    if (ConnectionUrl::parse(qEnvironmentVariable("VINDRA_TEST_MARIADB", QStringLiteral("mysql://x/y"))).alternates.isEmpty())
        QTest::newRow("mariadb: cannot be reached") << false;
}

// The message says what happened: re-established when it was, otherwise that
// the server cannot be reached; in both the action was not done.
void TestDataSet::lostConnection()
{
    QFETCH(bool, serverBack);
    TestDatabase tdb(QStringLiteral("mariadb"));
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& admin = tdb.connection();
    const QString account = QStringLiteral("vt_veza_%1").arg(QCoreApplication::applicationPid());
    // The account of the host the test connects from: localhost on a socket,
    // the loopback address over TCP.
    const QString from = admin.scalar(QStringLiteral("SELECT SUBSTRING_INDEX(USER(), '@', -1)")).toString();
    const QString who = QStringLiteral("'%1'@'%2'").arg(account, from);
    admin.execute(QStringLiteral("DROP USER IF EXISTS %1").arg(who));
    admin.execute(QStringLiteral("CREATE USER %1 IDENTIFIED BY ''").arg(who));
    admin.execute(QStringLiteral("GRANT ALL ON `%1`.* TO %2").arg(db::ConnectionUrl::parse(tdb.url()).database, who));
    db::ConnectionUrl url = db::ConnectionUrl::parse(tdb.url());
    url.user = account;
    db::Connection c(url);
    c.connect();
    const qint64 session = c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    // Reconnecting fails while the account is gone, as it does while the server is down.
    if (!serverBack)
        admin.execute(QStringLiteral("DROP USER %1").arg(who));
    admin.execute(QStringLiteral("KILL %1").arg(session));
    try {
        c.scalar(QStringLiteral("SELECT 1"));
        QFAIL("a statement on a killed session must fail");
    } catch (const db::ConnectionLost& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Radnja nije izvršena")), qPrintable(e.message()));
        // Of a cluster, the next server takes over.
        const bool back = e.message().contains(QStringLiteral("ponovo je uspostavljena"))
            || e.message().contains(QStringLiteral("prešao na server"));
        QVERIFY2(back == serverBack, qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("server nije dostupan")) != serverBack, qPrintable(e.message()));
    }
    QCOMPARE(c.isConnected(), serverBack);
    if (serverBack) {
        QCOMPARE(c.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        admin.execute(QStringLiteral("DROP USER %1").arg(who));
    }
}

void TestDataSet::tableAndKeyAreNamed()
{
    QFETCH(QString, backend);
    TestDatabase t(backend, true);
    QVERIFY2(t.isOpen(), qPrintable(t.error()));
    Connection& c = t.connection();
    seedHosts(c);
    addSheet(c, 1, QStringLiteral("2024-01-01"), QStringLiteral("1/24"));
    addSheet(c, 2, QStringLiteral("2024-01-02"), QStringLiteral("2/24"));
    // Neither the first table after FROM nor the first field is the sheet's,
    // and the first field is the same on both records.
    const QStringList sql{QStringLiteral("SELECT p.name AS partnername, s.salesheetid, s.comment"),
                          QStringLiteral("FROM partner AS p JOIN salesheet AS s ON s.partnerid = p.partnerid"),
                          QStringLiteral("ORDER BY s.salesheetid")};
    Query q(&c);
    q.setTable(QStringLiteral("salesheet"), QStringLiteral("salesheetid"));
    q.setSql(sql);
    q.open();
    QCOMPARE(q.recordCount(), 2);
    q.last();
    q.edit();
    q.field(QStringLiteral("comment")).setValue(QStringLiteral("drugi"));
    q.post();
    QCOMPARE(c.scalar(QStringLiteral("SELECT comment FROM salesheet WHERE salesheetid = 2")).toString(), QStringLiteral("drugi"));
    QVERIFY(c.scalar(QStringLiteral("SELECT comment FROM salesheet WHERE salesheetid = 1")).toString().isEmpty());
    q.refresh();
    QCOMPARE(q.recNo(), 1);
    QCOMPARE(q.field(QStringLiteral("salesheetid")).asInteger(), 2);
    QVERIFY(q.refreshRecord());
    QCOMPARE(q.field(QStringLiteral("comment")).asString(), QStringLiteral("drugi"));

    // A dataset that names no table writes nothing: its fields are no
    // table's columns, and a new record has nowhere to go.
    Query list(&c);
    list.setSql(sql);
    list.open();
    QCOMPARE(list.field(QStringLiteral("comment")).kind(), FieldKind::Joined);
    list.edit();
    list.field(QStringLiteral("comment")).setValue(QStringLiteral("treći"));
    list.post();
    list.append();
    QVERIFY_THROWS_EXCEPTION(Error, list.post());
    list.cancel();
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE comment = 'treći'")).toInt(), 0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), 2);

    // A key that is no column of the table is refused before anything is read.
    Query wrongKey(&c);
    wrongKey.setTable(QStringLiteral("salesheet"), QStringLiteral("partnername"));
    wrongKey.setSql(sql);
    QVERIFY_THROWS_EXCEPTION(Error, wrongKey.open());
    QVERIFY(!wrongKey.isActive());
}

QTEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
