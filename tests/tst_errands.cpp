#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "data/GlobalConsole.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"

#include <QTest>

// Work errands made from a sales sheet, on both backends: the errand row and
// its lines, its number, and that it is written whole or not at all, one
// workstation at a time.
class TestErrands : public QObject {
    Q_OBJECT
private slots:
    void errandFromSheet_data() { TestDatabase::addBackends(); }
    void errandFromSheet();
    void sheetWithoutItems_data() { TestDatabase::addBackends(); }
    void sheetWithoutItems();
    void numberCountsErrandsOfTypeR_data() { TestDatabase::addBackends(); }
    void numberCountsErrandsOfTypeR();
    void nobodySignedIn_data() { TestDatabase::addBackends(); }
    void nobodySignedIn();
    void missingService_data();
    void missingService();
    void failureWritesNothing_data();
    void failureWritesNothing();
    void twoWorkstationsBackToBack_data() { TestDatabase::addBackends(); }
    void twoWorkstationsBackToBack();
};

namespace {

const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));

void addProducts(ModuleFixture& f)
{
    f.connection().exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES "
                                       "(20, 'Silikon providni', 5, 20), (21, 'Distancer 12 mm', 1, 20), (22, 'Butil traka', 2, 20)"));
}

void addSubItem(ModuleFixture& f, qint32 sheet, qint32 item, qint32 product, double quantity)
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid) VALUES (:i, :p, :q, :s)"),
                        {{QStringLiteral("i"), item}, {QStringLiteral("p"), product}, {QStringLiteral("q"), quantity},
                         {QStringLiteral("s"), sheet}});
}

void addErrand(db::Connection& c, const QString& type, const QDate& date)
{
    c.exec(QStringLiteral("INSERT INTO errand (erranddate, errandtype, number, status) VALUES (:d, :t, 'x', 'p')"),
           {{QStringLiteral("d"), date}, {QStringLiteral("t"), type}});
}

// A data module as a detail form leaves it before the make-errand action:
// options loaded and the sheet open with its items.
void openSheet(TSalesheetDM& dm, db::Connection& c, qint32 sheetId)
{
    dm.SetZConnection(&c);
    dm.LoadOptions();
    dm.SalesheetZQ->setConnection(&c);
    dm.SalesheetZQ->open();
    QVERIFY(dm.SalesheetZQ->locate(QStringLiteral("salesheetid"), sheetId));
    dm.DocumentItemsOpen();
}

// Every errand line, in the order written: type|product|quantity|name.
QStringList errandLines(ModuleFixture& f)
{
    QSqlQuery q = f.connection().exec(QStringLiteral("SELECT erranditemtype, productid, quantity, productname FROM erranditem ORDER BY erranditemid"));
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString()).arg(q.value(1).toInt()).arg(q.value(2).toDouble()).arg(q.value(3).toString());
    return out;
}

QStringList errandNumbers(db::Connection& c)
{
    QSqlQuery q = c.exec(QStringLiteral("SELECT number FROM errand WHERE errandtype = 'R' ORDER BY errandid"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int count(ModuleFixture& f, const char* table)
{
    return f.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt();
}

} // namespace

void TestErrands::errandFromSheet()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    addProducts(f);
    const qint32 sheet = f.addSheet(QStringLiteral("12/24"), QDate(2024, 3, 5), QStringLiteral("1"));
    const qint32 glass = f.addItem(sheet, 200, 150, 3, 10, 10);
    f.addItem(sheet, 100, 50, 2, 11, 20);
    addSubItem(f, sheet, glass, 20, 1.5);
    addSubItem(f, sheet, glass, 21, 7);
    addSubItem(f, sheet, glass, 22, 0.25);
    openSheet(*f.dm, f.connection(), sheet);

    QVERIFY(f.dm->MakeErrand());

    QSqlQuery e = f.connection().exec(QStringLiteral("SELECT comment, erranddate, errandtype, number, status, userid, parentid, description, errandid FROM errand"));
    QVERIFY(e.next());
    QCOMPARE(e.value(0).toString(), QStringLiteral("Zaključnica-otpremnica 12/24"));
    QCOMPARE(e.value(1).toDate(), QDate::currentDate());
    QCOMPARE(e.value(2).toString(), QStringLiteral("R"));
    QCOMPARE(e.value(3).toString(), QStringLiteral("001/") + yy);
    QCOMPARE(e.value(4).toString(), QStringLiteral("p"));
    QCOMPARE(e.value(5).toInt(), 1);
    QVERIFY(e.value(6).isNull());
    QVERIFY(e.value(7).isNull());
    const int errandId = e.value(8).toInt();
    QVERIFY(!e.next());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM erranditem WHERE errandid = :e"), {{QStringLiteral("e"), errandId}}).toInt(), 6);
    // One "o" line per item; then per item its materials, or the item itself.
    QCOMPARE(errandLines(f), QStringList({"o|10|3|Staklo float 4 mm", "o|11|2|Aluminijumski profil", "i|20|1.5|Silikon providni",
                                          "i|21|7|Distancer 12 mm", "i|22|0.25|Butil traka", "i|11|2|Aluminijumski profil"}));
    // The sheet itself is not changed, and the errand queries hold nothing.
    QCOMPARE(f.scalar(QStringLiteral("SELECT status FROM salesheet")).toString(), QStringLiteral("1"));
    QVERIFY(!f.dm->ErrandZQ->isActive());
    QVERIFY(!f.dm->ErrandItemZQ->isActive());
}

void TestErrands::sheetWithoutItems()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("3/24"), QDate(2024, 3, 1), QStringLiteral("1"));
    openSheet(*f.dm, f.connection(), sheet);
    QVERIFY(f.dm->MakeErrand());
    QCOMPARE(count(f, "errand"), 1);
    QCOMPARE(count(f, "erranditem"), 0);
}

void TestErrands::numberCountsErrandsOfTypeR()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 5; ++i)
        addErrand(f.connection(), QStringLiteral("R"), QDate(today.year(), 1, 1));
    addErrand(f.connection(), QStringLiteral("X"), today);
    addErrand(f.connection(), QStringLiteral("R"), QDate(today.year() - 1, 12, 31));
    const qint32 sheet = f.addSheet(QStringLiteral("12/24"), QDate(2024, 3, 5), QStringLiteral("1"));
    openSheet(*f.dm, f.connection(), sheet);
    QVERIFY(f.dm->MakeErrand());
    QCOMPARE(f.scalar(QStringLiteral("SELECT number FROM errand WHERE comment IS NOT NULL")).toString(), QStringLiteral("006/") + yy);
}

void TestErrands::nobodySignedIn()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("4/24"), QDate(2024, 3, 1), QStringLiteral("1"));
    openSheet(*f.dm, f.connection(), sheet);
    f.console->signOut();
    QVERIFY(f.dm->MakeErrand());
    QCOMPARE(f.scalar(QStringLiteral("SELECT userid FROM errand")), QVariant(0));
}

void TestErrands::missingService_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QUuid>("service");
    QTest::addColumn<QString>("error");   // raised
    QTest::addColumn<QString>("message"); // shown in a box, MakeErrand answering false
    for (const QString& b : TestDatabase::backends()) {
        const QByteArray p = b.toLatin1() + '/';
        QTest::newRow(p + "security") << b << host::IID_ISecurityService << host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME) << QString();
        QTest::newRow(p + "product") << b << host::IID_IProductService << QString() << host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME);
    }
}

void TestErrands::missingService()
{
    QFETCH(QString, backend);
    QFETCH(QUuid, service);
    QFETCH(QString, error);
    QFETCH(QString, message);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("5/24"), QDate(2024, 3, 1), QStringLiteral("1"));
    f.addItem(sheet, 100, 100, 1, 10, 20);
    openSheet(*f.dm, f.connection(), sheet);
    f.console->removeService(service);
    MessageBoxRecorder boxes;
    QString raised;
    try {
        QVERIFY(!f.dm->MakeErrand());
    } catch (const db::Error& e) {
        raised = e.message();
    }
    QCOMPARE(raised, error);
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(boxes.shown().first().kind, host::MessageKind::Error);
    QCOMPARE(count(f, "errand"), 0);
    QCOMPARE(count(f, "erranditem"), 0);
}

void TestErrands::failureWritesNothing_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("failure");
    for (const QString& b : TestDatabase::backends()) {
        const QByteArray p = b.toLatin1() + '/';
        // The number format has no counter: the errand's number comes out empty.
        QTest::newRow(p + "empty number") << b << "format";
        // The second item's product is gone: its line has no name, after the
        // errand and the first line were written.
        QTest::newRow(p + "line refused after the errand") << b << "product";
        // The database refuses a line half-way through the materials.
        QTest::newRow(p + "database refuses a line") << b << "database";
    }
}

void TestErrands::failureWritesNothing()
{
    QFETCH(QString, backend);
    QFETCH(QString, failure);
    ModuleFixture f(backend);
    addProducts(f);
    const qint32 sheet = f.addSheet(QStringLiteral("6/24"), QDate(2024, 3, 1), QStringLiteral("1"));
    const qint32 glass = f.addItem(sheet, 200, 150, 3, 10, 10);
    const qint32 other = f.addItem(sheet, 100, 50, 2, failure == QLatin1String("product") ? 99 : 11, 20);
    addSubItem(f, sheet, glass, 20, 1.5);
    addSubItem(f, sheet, glass, 21, 7);
    Q_UNUSED(other);
    openSheet(*f.dm, f.connection(), sheet);
    if (failure == QLatin1String("format"))
        f.dm->ErrNumFormat = QStringLiteral("yy/mm");
    // The database itself refuses the second material's line.
    if (failure == QLatin1String("database"))
        f.connection().exec(f.connection().dialect().backend() == db::Backend::SQLite
                                ? QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON erranditem "
                                                 "WHEN NEW.productid = 21 BEGIN SELECT RAISE(ABORT, 'veza je pukla'); END")
                                : QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON erranditem FOR EACH ROW "
                                                 "BEGIN IF NEW.productid = 21 THEN SIGNAL SQLSTATE '45000' "
                                                 "SET MESSAGE_TEXT = 'veza je pukla'; END IF; END"));
    try {
        f.dm->MakeErrand();
        QFAIL("making the errand must fail");
    } catch (const db::Error&) {
    }
    QCOMPARE(count(f, "errand"), 0);
    QCOMPARE(count(f, "erranditem"), 0);
    QVERIFY(!f.dm->ErrandZQ->isActive());
    QVERIFY(!f.connection().inTransaction());
    // Nothing is held that would stop the next errand.
    if (failure == QLatin1String("database"))
        f.connection().exec(QStringLiteral("DROP TRIGGER refuse_line"));
    f.connection().exec(QStringLiteral("UPDATE salesheetitem SET productid = 11"));
    f.dm->ErrNumFormat = QStringLiteral("{g}{g}{g}/yy");
    f.dm->DocumentItemsOpen();
    QVERIFY(f.dm->MakeErrand());
    QCOMPARE(errandNumbers(f.connection()), QStringList{QStringLiteral("001/") + yy});
}

void TestErrands::twoWorkstationsBackToBack()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 a = f.addSheet(QStringLiteral("7/24"), QDate(2024, 3, 1), QStringLiteral("1"));
    const qint32 b = f.addSheet(QStringLiteral("8/24"), QDate(2024, 3, 1), QStringLiteral("1"));
    f.addItem(a, 100, 100, 1, 10, 20);
    f.addItem(b, 100, 100, 1, 11, 20);
    const auto otherConnection = f.database.openAnother();
    TSalesheetDM other;
    openSheet(*f.dm, f.connection(), a);
    openSheet(other, *otherConnection, b);
    QVERIFY(f.dm->MakeErrand());
    QVERIFY(other.MakeErrand());
    QCOMPARE(errandNumbers(f.connection()), QStringList({QStringLiteral("001/") + yy, QStringLiteral("002/") + yy}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT comment FROM errand WHERE number = :n"), {{QStringLiteral("n"), QStringLiteral("002/") + yy}}).toString(),
             QStringLiteral("Zaključnica-otpremnica 8/24"));
}

QTEST_MAIN(TestErrands)
#include "tst_errands.moc"
