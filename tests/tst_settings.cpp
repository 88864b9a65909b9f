/*
 * Checks that settings written through host::TDBIniFile into a database table come back unchanged,
 * and that absent or unusable values give the caller's default while database failures raise
 * db::Error. Each test runs once per data row, and the row's backend name decides which
 * TestDatabase it opens. The tests then install the schema, except the one that needs the table to
 * be absent, and work through an ini object on that connection. Some also query the table
 * directly, because reads through the ini object alone would not reveal duplicate or stray rows.
 */
#include "db/Schema.h"
#include "host/TDBIniFile.h"
#include "support/TestDatabase.h"

#include <QTest>

namespace {

// The settings table as the schema creates it.
void installSchema(TestDatabase& tdb)
{
    db::Schema::migrate(tdb.connection());
}

// Counts with its own SQL instead of going through TDBIniFile, so a key stored twice shows up as 2
// even if a read returns the right value. Section and ident are bound as parameters, which lets
// the rows containing quotes use it too.
int rowsOf(db::Connection& c, const QString& section, const QString& ident)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE section = :s AND ident = :i"),
                    {{QStringLiteral("s"), section}, {QStringLiteral("i"), ident}})
        .toInt();
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus _data, so the two must be renamed
// together. The data slot has to supply a "backend" column, since each test fetches it.
class tst_Settings : public QObject {
    Q_OBJECT

private slots:
    void missingKeyGivesDefault_data() { TestDatabase::addBackends(); }
    void missingKeyGivesDefault();
    void writeThenRead_data();
    void writeThenRead();
    void readInteger_data();
    void readInteger();
    void overwriteKeepsOneRow_data() { TestDatabase::addBackends(); }
    void overwriteKeepsOneRow();
    void sectionsAndKeysAreSeparate_data() { TestDatabase::addBackends(); }
    void sectionsAndKeysAreSeparate();
    void storedForOtherConnections_data() { TestDatabase::addBackends(); }
    void storedForOtherConnections();
    void keyTooLongRefused_data() { TestDatabase::addBackends(); }
    void keyTooLongRefused();
    void missingTableRaises_data() { TestDatabase::addBackends(); }
    void missingTableRaises();
};

void tst_Settings::missingKeyGivesDefault()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    // QVERIFY2 returns from the test function on failure, so the steps below never run on a
    // database that did not open.
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    installSchema(tdb);
    host::TDBIniFile ini(tdb.connection());
    QCOMPARE(ini.ReadString(QStringLiteral("Salesheet"), QStringLiteral("DocNumFmt"), QStringLiteral("ZK-%d")),
             QStringLiteral("ZK-%d"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), -1), -1);
}

void tst_Settings::writeThenRead_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("value");
    for (const QString& b : TestDatabase::backends()) {
        // Kept in a named variable because p.data() must stay valid while addRow formats the row
        // name.
        const QByteArray p = b.toUtf8();
        QTest::addRow("%s: plain text", p.data()) << b << "Salesheet" << "DocNumFmt" << "ZK-%Y-%4n";
        QTest::addRow("%s: Serbian letters", p.data()) << b << "Zaključnice" << "Boja" << "Čelik, šljunak, đak, žuto";
        QTest::addRow("%s: empty text is a value", p.data()) << b << "Salesheet" << "ErrNumFmt" << "";
        // Differs from the row above only in being a null QString. Both must be stored as a
        // present, empty value.
        QTest::addRow("%s: null text is an empty value", p.data()) << b << "Salesheet" << "ErrNumFmt" << QString();
        QTest::addRow("%s: quotes are data", p.data()) << b << "O'Neil" << "x'; DROP TABLE settings; --" << "it's \"quoted\"";
        QTest::addRow("%s: long text", p.data()) << b << "Salesheet" << "ColorPreset" << QString(5000, QLatin1Char('b'));
        // The longest key parts shown to be accepted; keyTooLongRefused uses 101 characters for
        // the other side of the limit.
        QTest::addRow("%s: 100-character key", p.data()) << b << QString(100, QLatin1Char('s')) << QString(100, QLatin1Char('i')) << "1";
    }
}

void tst_Settings::writeThenRead()
{
    QFETCH(QString, backend);
    QFETCH(QString, section);
    QFETCH(QString, ident);
    QFETCH(QString, value);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    installSchema(tdb);
    host::TDBIniFile ini(tdb.connection());
    ini.WriteString(section, ident, value);
    // The default differs from every test value, so a write that stored nothing cannot pass as a
    // successful read, not even for the empty values.
    const QString read = ini.ReadString(section, ident, QStringLiteral("<default>"));
    QCOMPARE(read, value.isNull() ? QStringLiteral("") : value);
    QCOMPARE(rowsOf(tdb.connection(), section, ident), 1);
}

void tst_Settings::readInteger_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("stored"); // null: the key is missing
    QTest::addColumn<int>("expected");
    for (const QString& b : TestDatabase::backends()) {
        const QByteArray p = b.toUtf8();
        QTest::addRow("%s: number", p.data()) << b << "42" << 42;
        QTest::addRow("%s: negative", p.data()) << b << "-3" << -3;
        QTest::addRow("%s: surrounded by blanks", p.data()) << b << " 7 " << 7;
        // A null string tells the test to write nothing, unlike the "" row below, which is written
        // and then fails to parse. Both end at the default, 99.
        QTest::addRow("%s: missing", p.data()) << b << QString() << 99;
        QTest::addRow("%s: text", p.data()) << b << "abc" << 99;
        // The whole text must be a number: the leading 12 is not used, and 1.5 in the next row is
        // not cut to 1.
        QTest::addRow("%s: number and text", p.data()) << b << "12abc" << 99;
        QTest::addRow("%s: decimal", p.data()) << b << "1.5" << 99;
        QTest::addRow("%s: empty", p.data()) << b << "" << 99;
        // 99999999999 exceeds the int maximum of 2147483647, so the default is expected rather
        // than a wrapped or clamped number.
        QTest::addRow("%s: beyond 32 bits", p.data()) << b << "99999999999" << 99;
    }
}

void tst_Settings::readInteger()
{
    QFETCH(QString, backend);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    installSchema(tdb);
    host::TDBIniFile ini(tdb.connection());
    if (!stored.isNull())
        ini.WriteString(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), stored);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), 99), expected);
}

void tst_Settings::overwriteKeepsOneRow()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    installSchema(tdb);
    host::TDBIniFile ini(tdb.connection());
    ini.WriteInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), 3);
    ini.WriteInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), -12);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), 0), -12);
    // Integers and strings share one row per key, so this text replaces the -12 written before it.
    // After three writes the count must still be 1.
    ini.WriteString(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), QStringLiteral("x"));
    QCOMPARE(ini.ReadString(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), QString()), QStringLiteral("x"));
    QCOMPARE(rowsOf(tdb.connection(), QStringLiteral("Salesheet"), QStringLiteral("Warehouse")), 1);
}

void tst_Settings::sectionsAndKeysAreSeparate()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    installSchema(tdb);
    host::TDBIniFile ini(tdb.connection());
    ini.WriteString(QStringLiteral("A"), QStringLiteral("key"), QStringLiteral("a"));
    ini.WriteString(QStringLiteral("B"), QStringLiteral("key"), QStringLiteral("b"));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("other"), QStringLiteral("c"));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("key"), QString()), QStringLiteral("a"));
    QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("key"), QString()), QStringLiteral("b"));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("other"), QString()), QStringLiteral("c"));
    // Section B exists and so does the ident "other", but only under A. The lookup must match both
    // parts together, so this falls back to "-".
    QCOMPARE(ini.ReadString(QStringLiteral("B"), QStringLiteral("other"), QStringLiteral("-")), QStringLiteral("-"));
}

void tst_Settings::storedForOtherConnections()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    installSchema(tdb);
    host::TDBIniFile(tdb.connection()).WriteString(QStringLiteral("Salesheet"), QStringLiteral("DocNumFmt"), QStringLiteral("Z-%n"));
    // A separate connection sees only what the first one has made visible to others, so the write
    // above must not be left in an open transaction.
    auto second = db::Connection::open(tdb.url(), qEnvironmentVariable("VINDRA_DB_PASSWORD"));
    host::TDBIniFile other(*second);
    QCOMPARE(other.ReadString(QStringLiteral("Salesheet"), QStringLiteral("DocNumFmt"), QString()), QStringLiteral("Z-%n"));
    other.WriteString(QStringLiteral("Salesheet"), QStringLiteral("DocNumFmt"), QStringLiteral("W-%n"));
    // A new ini object on the first connection reads the value written by the second, so the
    // update has to travel in both directions.
    QCOMPARE(host::TDBIniFile(tdb.connection()).ReadString(QStringLiteral("Salesheet"), QStringLiteral("DocNumFmt"), QString()),
             QStringLiteral("W-%n"));
}

void tst_Settings::keyTooLongRefused()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    installSchema(tdb);
    host::TDBIniFile ini(tdb.connection());
    const QString tooLong(101, QLatin1Char('k'));
    QVERIFY_THROWS_EXCEPTION(db::Error, ini.WriteString(tooLong, QStringLiteral("x"), QStringLiteral("1")));
    // The long text is now the ident, so the limit is checked for both halves of the key.
    QVERIFY_THROWS_EXCEPTION(db::Error, ini.WriteInteger(QStringLiteral("x"), tooLong, 1));
    // Reading with an oversized key must raise too, instead of treating it as missing and
    // returning the default.
    QVERIFY_THROWS_EXCEPTION(db::Error, ini.ReadString(tooLong, QStringLiteral("x"), QString()));
    // Counts the whole table, so a row saved under a shortened key would also be noticed.
    QCOMPARE(tdb.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM settings")).toInt(), 0);
}

void tst_Settings::missingTableRaises()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    // No schema: a failing read is an error, never the default.
    host::TDBIniFile ini(tdb.connection());
    QVERIFY_THROWS_EXCEPTION(db::Error, ini.ReadString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
    // Writing must not create the table on demand.
    QVERIFY_THROWS_EXCEPTION(db::Error, ini.WriteString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
}

// Supplies main() and runs the slots. The moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
