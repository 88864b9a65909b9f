#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QTest>
#include <sqlite3.h>

using namespace db;

// What each database engine answers through its dialect, tried on the real
// engines, and how a statement's text reaches them.
class TestDialect : public QObject {
    Q_OBJECT
private slots:
    void placeholders_data();
    void placeholders();
    void statementsGiveTheEngineResult_data();
    void statementsGiveTheEngineResult();
    void quotedNamesReachTheirColumns_data() { TestDatabase::addBackends(); }
    void quotedNamesReachTheirColumns();
    void upsertInsertsOrUpdates_data() { TestDatabase::addBackends(); }
    void upsertInsertsOrUpdates();
    void prefixPatternKeepsWildcardsOnly_data();
    void prefixPatternKeepsWildcardsOnly();
    void schemaTextAndEmptyInsert_data() { TestDatabase::addBackends(); }
    void schemaTextAndEmptyInsert();
    void lockingReadsRunInATransaction_data() { TestDatabase::addBackends(); }
    void lockingReadsRunInATransaction();
    void boundValuesMustMatchParameters_data();
    void boundValuesMustMatchParameters();
    void failedOpensFinalizeTheirStatements();
};

namespace {

const Dialect& dialectNamed(const QString& backend)
{
    return Dialect::of(backend == QLatin1String("mariadb") ? Backend::MariaDB : Backend::SQLite);
}

// Statements SQLite's library holds prepared on the connection.
int liveStatements(Connection& c)
{
    auto* h = static_cast<sqlite3*>(c.nativeHandle());
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        ++n;
    return n;
}

} // namespace

void TestDialect::placeholders_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    const QString s = QStringLiteral("sqlite"), m = QStringLiteral("mariadb");
    for (const QString& b : {s, m}) {
        QTest::newRow(qPrintable(b + "/in order, repeated"))
            << b << "SELECT :a, :b_1 FROM t WHERE c = :a" << "SELECT ?, ? FROM t WHERE c = ?" << QStringList{"a", "b_1", "a"};
        QTest::newRow(qPrintable(b + "/inside text")) << b << "SELECT ':a', :b" << "SELECT ':a', ?" << QStringList{"b"};
        QTest::newRow(qPrintable(b + "/doubled quote")) << b << "SELECT 'it''s :a', :b" << "SELECT 'it''s :a', ?" << QStringList{"b"};
        QTest::newRow(qPrintable(b + "/backtick name")) << b << "SELECT `a``:b`, :c" << "SELECT `a``:b`, ?" << QStringList{"c"};
        QTest::newRow(qPrintable(b + "/line comment")) << b << "SELECT 1 -- :a\n, :b" << "SELECT 1 -- :a\n, ?" << QStringList{"b"};
        QTest::newRow(qPrintable(b + "/block comment")) << b << "SELECT /* :a */ :b" << "SELECT /* :a */ ?" << QStringList{"b"};
        QTest::newRow(qPrintable(b + "/cast")) << b << "SELECT x::text, :b" << "SELECT x::text, ?" << QStringList{"b"};
        QTest::newRow(qPrintable(b + "/unterminated text")) << b << "SELECT ':a" << "SELECT ':a" << QStringList{};
    }
    // SQLite knows no backslash escape: the quote after it ends the text.
    QTest::newRow("sqlite/backslash before the quote") << s << "SELECT 'C:\\' || :x" << "SELECT 'C:\\' || ?" << QStringList{"x"};
    QTest::newRow("sqlite/double-quoted name") << s << "SELECT \"a\"\":b\", [c:d], :e" << "SELECT \"a\"\":b\", [c:d], ?" << QStringList{"e"};
    QTest::newRow("sqlite/concat translated")
        << s << "SELECT CONCAT(a, ':b', CONCAT(:c, ')'))" << "SELECT ((a) || ( ':b') || ( ((?) || ( ')'))))" << QStringList{"c"};
    QTest::newRow("sqlite/one argument") << s << "SELECT CONCAT(:a)" << "SELECT ((?) || '')" << QStringList{"a"};
    QTest::newRow("sqlite/not a call of ours") << s << "SELECT t.concat(:a), CONCAT()" << "SELECT t.concat(?), CONCAT()" << QStringList{"a"};
    // MariaDB reads a backslash as an escape, "..." as text.
    // The same text never ends on MariaDB: the escaped quote stays in it.
    QTest::newRow("mariadb/backslash before the quote") << m << "SELECT 'C:\\' || :x" << "SELECT 'C:'' || :x" << QStringList{};
    // A quote escaped by a backslash goes to the driver doubled: it would end
    // the text for the driver's own search for placeholders.
    QTest::newRow("mariadb/escaped quote") << m << "SELECT 'it\\'s :a', :b" << "SELECT 'it''s :a', ?" << QStringList{"b"};
    QTest::newRow("mariadb/escaped backslash") << m << "SELECT 'C:\\\\', :x" << "SELECT 'C:\\\\', ?" << QStringList{"x"};
    QTest::newRow("mariadb/double-quoted text") << m << "SELECT \"a\\\":b\", :c" << "SELECT \"a\"\":b\", ?" << QStringList{"c"};
    QTest::newRow("mariadb/hash comment") << m << "SELECT 1 # :a\n, :b" << "SELECT 1 # :a\n, ?" << QStringList{"b"};
    QTest::newRow("mariadb/dashes without a space") << m << "SELECT 1 --:a" << "SELECT 1 --?" << QStringList{"a"};
    QTest::newRow("mariadb/concat kept") << m << "SELECT CONCAT(a, ':b', CONCAT(:c, ')'))"
                                         << "SELECT CONCAT(a, ':b', CONCAT(?, ')'))" << QStringList{"c"};
}

void TestDialect::placeholders()
{
    QFETCH(QString, backend);
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QStringList got;
    QCOMPARE(dialectNamed(backend).statementText(sql, got), text);
    QCOMPARE(got, names);
}

void TestDialect::statementsGiveTheEngineResult_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("x");
    QTest::addColumn<QVariant>("expected");
    const QVariant null = QVariant(QMetaType::fromType<QString>());
    for (const QString& b : TestDatabase::backends()) {
        QTest::newRow(qPrintable(b + "/concat binds")) << b << "SELECT CONCAT('a', :x, 'b')" << QVariant("1") << QVariant("a1b");
        QTest::newRow(qPrintable(b + "/concat of null")) << b << "SELECT CONCAT('a', :x, 'b')" << null << null;
        QTest::newRow(qPrintable(b + "/comma and parenthesis in text"))
            << b << "SELECT CONCAT('x,y', CONCAT(:x, ')'))" << QVariant("1") << QVariant("x,y1)");
        QTest::newRow(qPrintable(b + "/doubled quote")) << b << "SELECT CONCAT('it''s :x ', :x)" << QVariant("dir") << QVariant("it's :x dir");
        QTest::newRow(qPrintable(b + "/comment")) << b << "SELECT CONCAT('a' /* :x ) */, :x)" << QVariant("1") << QVariant("a1");
        QTest::newRow(qPrintable(b + "/number")) << b << "SELECT CONCAT(1, :x)" << QVariant("2") << QVariant("12");
        if (b == QLatin1String("sqlite")) {
            QTest::newRow("sqlite/backslash") << b << "SELECT 'C:\\' || :x" << QVariant("dir") << QVariant("C:\\dir");
            QTest::newRow("sqlite/backslash in concat") << b << "SELECT CONCAT('C:\\', :x)" << QVariant("dir") << QVariant("C:\\dir");
        } else {
            QTest::newRow("mariadb/backslash") << b << "SELECT CONCAT('C:\\\\', :x)" << QVariant("dir") << QVariant("C:\\dir");
            QTest::newRow("mariadb/escaped quote") << b << "SELECT CONCAT('it\\'s :x ', :x)" << QVariant("dir") << QVariant("it's :x dir");
            QTest::newRow("mariadb/escaped double quote")
                << b << "SELECT CONCAT(\"say \\\":x\\\" \", :x)" << QVariant("dir") << QVariant("say \":x\" dir");
            QTest::newRow("mariadb/escaped backslash before the quote")
                << b << "SELECT CONCAT('\\\\', ':x', :x)" << QVariant("dir") << QVariant("\\:xdir");
        }
    }
}

void TestDialect::statementsGiveTheEngineResult()
{
    QFETCH(QString, backend);
    QFETCH(QString, sql);
    QFETCH(QVariant, x);
    QFETCH(QVariant, expected);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Connection& c = tdb.connection();
    const Params params{{QStringLiteral("x"), x}};

    const QVariant direct = c.scalar(sql, params);
    QCOMPARE(direct.isNull(), expected.isNull());
    QCOMPARE(direct.toString(), expected.toString());

    // The dataset's own reader takes the same text.
    Query q(&c);
    q.setSql(sql + QStringLiteral(" AS v"));
    q.setParam(QStringLiteral("x"), x);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field(QStringLiteral("v")).isNull(), expected.isNull());
    QCOMPARE(q.field(QStringLiteral("v")).asString(), expected.toString());
}

void TestDialect::quotedNamesReachTheirColumns()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Connection& c = tdb.connection();
    const Dialect& d = c.dialect();
    // A keyword, and names holding each engine's quote characters.
    const QStringList names{QStringLiteral("select"), QStringLiteral("od\"do"), QStringLiteral("back`tick")};
    c.execute(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(10), %3 VARCHAR(10), %4 VARCHAR(10))")
                  .arg(d.quoteIdentifier(QStringLiteral("order")), d.quoteIdentifier(names[0]), d.quoteIdentifier(names[1]),
                       d.quoteIdentifier(names[2])));
    c.execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES ('a', 'b', 'c')")
                  .arg(d.quoteIdentifier(QStringLiteral("order")), d.quoteIdentifier(names[0]), d.quoteIdentifier(names[1]),
                       d.quoteIdentifier(names[2])));
    QSqlQuery q = c.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                             .arg(d.quoteIdentifier(names[2]), d.quoteIdentifier(names[1]), d.quoteIdentifier(names[0]),
                                  d.quoteIdentifier(QStringLiteral("order"))));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("c"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("b"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("a"));
    QCOMPARE(c.tableInfo(QStringLiteral("order")).columns.size(), 3);
    QVERIFY(c.tableInfo(QStringLiteral("order")).column(names[1]));
}

void TestDialect::upsertInsertsOrUpdates()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Connection& c = tdb.connection();
    c.execute(QStringLiteral("CREATE TABLE kv (section VARCHAR(20) NOT NULL, ident VARCHAR(20) NOT NULL, value VARCHAR(20), "
                             "PRIMARY KEY (section, ident))"));
    const QStringList columns{QStringLiteral("section"), QStringLiteral("ident"), QStringLiteral("value")};
    const QStringList key{QStringLiteral("section"), QStringLiteral("ident")};
    const QString upsert = c.dialect().upsert(QStringLiteral("kv"), columns, key);
    auto put = [&](const char* section, const char* ident, const char* value) {
        c.execute(upsert, {{QStringLiteral("section"), QString::fromLatin1(section)},
                           {QStringLiteral("ident"), QString::fromLatin1(ident)},
                           {QStringLiteral("value"), QString::fromLatin1(value)}});
    };
    put("a", "x", "1");
    put("a", "x", "2");
    put("a", "y", "3");
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM kv")).toInt(), 2);
    QCOMPARE(c.scalar(QStringLiteral("SELECT value FROM kv WHERE section = 'a' AND ident = 'x'")).toString(), QStringLiteral("2"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT value FROM kv WHERE section = 'a' AND ident = 'y'")).toString(), QStringLiteral("3"));

    // With every column in the key there is nothing to set: the row stays one.
    c.execute(QStringLiteral("CREATE TABLE pair (a VARCHAR(5) NOT NULL, b VARCHAR(5) NOT NULL, PRIMARY KEY (a, b))"));
    const QString keyOnly = c.dialect().upsert(QStringLiteral("pair"), {QStringLiteral("a"), QStringLiteral("b")},
                                               {QStringLiteral("a"), QStringLiteral("b")});
    for (int i = 0; i < 2; ++i)
        c.execute(keyOnly, {{QStringLiteral("a"), QStringLiteral("p")}, {QStringLiteral("b"), QStringLiteral("q")}});
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM pair")).toInt(), 1);
}

void TestDialect::prefixPatternKeepsWildcardsOnly_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    for (const QString& b : TestDatabase::backends()) {
        QTest::newRow(qPrintable(b + "/backslash as typed")) << b << "C:\\" << QStringList{"C:\\dir"};
        QTest::newRow(qPrintable(b + "/plain")) << b << "C:x" << QStringList{"C:xdir"};
        QTest::newRow(qPrintable(b + "/percent is a wildcard")) << b << "50%" << QStringList{"50 kg", "50%"};
        QTest::newRow(qPrintable(b + "/underscore is a wildcard")) << b << "a_" << QStringList{"a_b", "axb"};
        QTest::newRow(qPrintable(b + "/quote")) << b << "it'" << QStringList{"it's"};
    }
}

void TestDialect::prefixPatternKeepsWildcardsOnly()
{
    QFETCH(QString, backend);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Connection& c = tdb.connection();
    c.execute(QStringLiteral("CREATE TABLE word (name VARCHAR(20))"));
    for (const char* n : {"C:\\dir", "C:xdir", "50%", "50 kg", "a_b", "axb", "it's"})
        c.execute(QStringLiteral("INSERT INTO word (name) VALUES (:n)"), {{QStringLiteral("n"), QString::fromLatin1(n)}});
    QSqlQuery q = c.exec(QStringLiteral("SELECT name FROM word WHERE name LIKE :p ORDER BY name"),
                         {{QStringLiteral("p"), c.dialect().prefixPattern(typed)}});
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    std::sort(got.begin(), got.end());
    std::sort(found.begin(), found.end());
    QCOMPARE(got, found);
}

void TestDialect::schemaTextAndEmptyInsert()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Connection& c = tdb.connection();
    const Dialect& d = c.dialect();
    QCOMPARE(c.scalar(d.tableCount(false)).toInt(), 0);
    c.execute(QStringLiteral("CREATE TABLE note (noteid %1, kind VARCHAR(5) NOT NULL DEFAULT 'x', size INTEGER DEFAULT 3)%2")
                  .arg(d.idColumn(), d.tableOptions()));
    c.execute(d.emptyInsert(QStringLiteral("note")));
    c.execute(d.emptyInsert(QStringLiteral("note")));
    QSqlQuery q = c.exec(QStringLiteral("SELECT noteid, kind, size FROM note ORDER BY noteid"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("x"));
    QCOMPARE(q.value(2).toInt(), 3);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 2);

    const TableInfo& info = c.tableInfo(QStringLiteral("note"));
    QCOMPARE(info.keyColumn, QStringLiteral("noteid"));
    QVERIFY(info.column(QStringLiteral("noteid"))->autoIncrement);
    QCOMPARE(info.column(QStringLiteral("kind"))->size, 5);
    QVERIFY(info.column(QStringLiteral("kind"))->notNull);
    QCOMPARE(info.column(QStringLiteral("kind"))->defaultValue.toString(), QStringLiteral("x"));
    QVERIFY(info.column(QStringLiteral("noteid"))->defaultValue.isNull());

    QCOMPARE(c.scalar(d.tableCount(false)).toInt(), 1);
    QCOMPARE(c.scalar(d.tableCount(true), {{QStringLiteral("name"), QStringLiteral("note")}}).toInt(), 1);
    QCOMPARE(c.scalar(d.tableCount(true), {{QStringLiteral("name"), QStringLiteral("nothing")}}).toInt(), 0);
}

void TestDialect::lockingReadsRunInATransaction()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Connection& c = tdb.connection();
    c.execute(QStringLiteral("CREATE TABLE counted (n INTEGER)%1").arg(c.dialect().tableOptions()));
    c.execute(QStringLiteral("INSERT INTO counted (n) VALUES (1), (2)"));
    Connection::Transaction t(c, true);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM counted") + c.dialect().forUpdate()).toInt(), 2);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM counted WHERE n > :n") + c.dialect().forShare(),
                      {{QStringLiteral("n"), 1}}).toInt(), 1);
    t.commit();
}

void TestDialect::boundValuesMustMatchParameters_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("throughDataset");
    for (const QString& b : TestDatabase::backends())
        for (const bool dataset : {false, true}) {
            const QString via = dataset ? QStringLiteral("/dataset") : QStringLiteral("/statement");
            QTest::newRow(qPrintable(b + via + "/marker and name")) << b << "SELECT ? AS a, :x AS b" << dataset;
            QTest::newRow(qPrintable(b + via + "/marker only")) << b << "SELECT 1 AS a WHERE 1 = ?" << dataset;
        }
}

void TestDialect::boundValuesMustMatchParameters()
{
    QFETCH(QString, backend);
    QFETCH(QString, sql);
    QFETCH(bool, throughDataset);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Connection& c = tdb.connection();
    try {
        if (throughDataset) {
            Query q(&c);
            q.setSql(sql);
            q.setParam(QStringLiteral("x"), 1);
            q.open();
        } else {
            c.exec(sql, {{QStringLiteral("x"), 1}});
        }
        QFAIL("a statement with a parameter left unbound ran");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("parametara")), qPrintable(e.message()));
    }
    // The connection goes on.
    QCOMPARE(c.scalar(QStringLiteral("SELECT :v"), {{QStringLiteral("v"), 7}}).toInt(), 7);
}

void TestDialect::failedOpensFinalizeTheirStatements()
{
    TestDatabase tdb(QStringLiteral("sqlite"));
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Connection& c = tdb.connection();
    c.execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    const int before = liveStatements(c);
    Query q(&c);
    const QStringList failing{
        QStringLiteral("SELECT a FROM t WHERE a = :missing"),  // prepared, then a value is missing
        QStringLiteral("SELECT a FROM t WHERE a = ?"),         // prepared, then the count is wrong
        QStringLiteral("SELECT a FROM nowhere WHERE a = :a"),  // not prepared at all
    };
    for (int round = 0; round < 3; ++round)
        for (const QString& sql : failing) {
            q.setSql(sql);
            q.setParam(QStringLiteral("a"), 1);
            QVERIFY_THROWS_EXCEPTION(Error, q.open());
            QCOMPARE(q.isActive(), false);
        }
    QCOMPARE(liveStatements(c), before);
    // An open that succeeds holds its statement only while it reads.
    q.setSql(QStringLiteral("SELECT a FROM t"));
    q.open();
    QCOMPARE(liveStatements(c), before);
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
