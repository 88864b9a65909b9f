#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "host/TDBIniFile.h"
#include "resources/SalesheetResourceString.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"

#include <QTest>
#include <cmath>
#include <tuple>

// What the data module keeps right on every path, also with a second
// workstation on the same database: amounts from the recomputed materials,
// totals after a delete, the items of a sheet that is not open, status
// changes made against the stored status, one work order per sheet, and
// numbers that are free.
class TestSheetRules : public QObject {
    Q_OBJECT
private slots:
    void amountsComeFromTheRecomputedMaterials_data() { TestDatabase::addBackends(); }
    void amountsComeFromTheRecomputedMaterials();
    void totalsFollowAnItemDelete_data() { TestDatabase::addBackends(); }
    void totalsFollowAnItemDelete();

    void itemsOfASheetNotOpenStayAsTheyAre_data();
    void itemsOfASheetNotOpenStayAsTheyAre();
    void statusChangedByAnotherWorkstation_data();
    void statusChangedByAnotherWorkstation();
    void oneWorkOrderPerSheet_data() { TestDatabase::addBackends(); }
    void oneWorkOrderPerSheet();

    void proposalsSkipNumbersInUse_data();
    void proposalsSkipNumbersInUse();
    void errandNumbersSkipNumbersInUse_data() { TestDatabase::addBackends(); }
    void errandNumbersSkipNumbersInUse();
    void errandNumberRepeatsInTheNextPeriod_data();
    void errandNumberRepeatsInTheNextPeriod();
    void proposalTakenMeanwhileIsNumberedAfresh_data();
    void proposalTakenMeanwhileIsNumberedAfresh();
};

namespace {

const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));

bool openSheet(TSalesheetDM& dm, db::Connection& c, qint32 sheetId)
{
    dm.SetZConnection(&c);
    dm.SalesheetZQ->setConnection(&c);
    dm.SalesheetZQ->open();
    if (!dm.SalesheetZQ->locate(QStringLiteral("salesheetid"), sheetId))
        return false;
    dm.DocumentItemsOpen();
    return dm.SalesheetItemZQ->isActive();
}

int countOf(ModuleFixture& f, const QString& sql)
{
    return f.scalar(sql).toInt();
}

QString storedStatus(ModuleFixture& f, qint32 sheet)
{
    return f.scalar(QStringLiteral("SELECT status FROM salesheet WHERE salesheetid = :s"), {{QStringLiteral("s"), sheet}}).toString();
}

// The items of a sheet as stored: product:width:height:quantity, by id.
QStringList storedItems(ModuleFixture& f)
{
    QSqlQuery q = f.connection().exec(QStringLiteral("SELECT productid, width, height, quantity FROM salesheetitem ORDER BY salesheetitemid"));
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble()).arg(q.value(3).toDouble());
    return out;
}

QStringList storedSubitems(ModuleFixture& f)
{
    QSqlQuery q = f.connection().exec(QStringLiteral("SELECT parentid, productid, quantity FROM salesheetsubitem ORDER BY salesheetsubitemid"));
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString()).arg(q.value(2).toDouble());
    return out;
}

// What the item query shows for its current item.
struct Shown {
    double price, price2, taxedprice, area;
};

Shown shown(TSalesheetDM& dm)
{
    return {dm.SalesheetItemZQprice->asDouble(), dm.SalesheetItemZQprice2->asDouble(), dm.SalesheetItemZQtaxedprice->asDouble(),
            dm.SalesheetItemZQarea->asDouble()};
}

} // namespace

void TestSheetRules::amountsComeFromTheRecomputedMaterials()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    db::Connection& c = f.connection();
    TSalesheetDM& dm = *f.dm;
    // Glass under a constraint without minimums, made of 2 profile pieces per
    // metre of width: at 200 x 150 that is 4 pieces of 4.10.
    c.exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid) VALUES (10)"));
    c.exec(QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula, ask) VALUES (10, 11, '{ŠIRINA}*2', 0)"));
    dm.LoadOptions();
    dm.SalesheetZQ->setConnection(&c);
    dm.SalesheetZQ->open();

    // As the detail form does with a new sheet: items opened while it is new,
    // the sheet saved by the first item added from the constrained menu.
    dm.SalesheetZQ->append();
    dm.DocumentItemsOpen();
    dm.SalesheetZQpartnerid->setValue(1);
    dm.SalesheetZQdocname->setValue(QStringLiteral("1/24"));
    dm.SalesheetZQadvpayment->setValue(2.0);
    dm.SalesheetZQ->post();
    dm.ChangeDocumentItem({QStringLiteral("Staklo float 4 mm"), 20, 20, 10});
    dm.SalesheetItemZQ->edit();
    dm.SalesheetItemZQwidth->setValue(200.0);
    dm.SalesheetItemZQheight->setValue(150.0);
    dm.SalesheetItemZQ->post();

    QCOMPARE(storedSubitems(f), QStringList{QStringLiteral("%1:11:4").arg(dm.SalesheetItemZQsalesheetitemid->asInteger())});
    // Material value 16.40 over 3 m²: 5.47 per m², 6.564 with tax.
    const Shown now = shown(dm);
    QCOMPARE(now.area, 3.0);
    QCOMPARE(now.price2, 16.4);
    QCOMPARE(now.price, 5.47);
    QVERIFY(std::abs(now.taxedprice - 6.564) < 1e-9);
    QCOMPARE(f.scalar(QStringLiteral("SELECT price FROM salesheetitem")).toDouble(), 5.47);
    QVERIFY(std::abs(dm.TotalAmount - 16.41) < 1e-9);
    QVERIFY(std::abs(dm.TotalWithTax - 19.692) < 1e-9);
    QVERIFY(std::abs(dm.AmountDue - 17.692) < 1e-9);
    // What is printed comes from the same values.
    dm.PrepareZakljucnicaPrint();
    dm.SaleSheetDocumentItemCDS->first();
    QVERIFY(std::abs(dm.SaleSheetDocumentItemCDS->field(QStringLiteral("Price")).asDouble() - 6.564) < 1e-9);
    QVERIFY(std::abs(dm.SaleSheetDocumentItemCDS->field(QStringLiteral("Price2")).asDouble() - dm.TotalWithTax) < 1e-9);

    // Read again, the sheet shows the same.
    dm.DocumentItemsOpen();
    const Shown again = shown(dm);
    QCOMPARE(again.price, now.price);
    QCOMPARE(again.price2, now.price2);
    QCOMPARE(again.taxedprice, now.taxedprice);
}

void TestSheetRules::totalsFollowAnItemDelete()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1));
    f.connection().exec(QStringLiteral("UPDATE salesheet SET advpayment = 5"));
    f.addItem(sheet, 100, 100, 1, 10, 20);
    f.addItem(sheet, 100, 50, 1, 11, 10);
    TSalesheetDM& dm = *f.dm;
    QVERIFY(openSheet(dm, f.connection(), sheet));
    dm.ForceDetailSumRefresh();
    QCOMPARE(dm.TotalAmount, 25.0);
    dm.SalesheetItemZQ->first();
    dm.SalesheetItemZQ->remove();
    QCOMPARE(dm.TotalAmount, 5.0);
    QCOMPARE(dm.TotalWithTax, 6.0);
    QCOMPARE(dm.AmountDue, 1.0);
}

void TestSheetRules::itemsOfASheetNotOpenStayAsTheyAre_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("loaded");  // the status this workstation read
    QTest::addColumn<QString>("stored");  // the status stored when it acts
    for (const QString& b : TestDatabase::backends()) {
        QTest::addRow("%s: taken over", qPrintable(b)) << b << "1" << "1";
        QTest::addRow("%s: closed", qPrintable(b)) << b << "2" << "2";
        QTest::addRow("%s: taken over by another meanwhile", qPrintable(b)) << b << "0" << "1";
    }
}

void TestSheetRules::itemsOfASheetNotOpenStayAsTheyAre()
{
    QFETCH(QString, backend);
    QFETCH(QString, loaded);
    QFETCH(QString, stored);
    ModuleFixture f(backend);
    db::Connection& c = f.connection();
    c.exec(QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula, ask) VALUES (10, 11, '{KOLICINA}*2', 0)"));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1), loaded);
    const qint32 item = f.addItem(sheet, 100, 100, 1, 10, 20);
    c.exec(QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid) VALUES (:i, 11, 2, :s)"),
           {{QStringLiteral("i"), item}, {QStringLiteral("s"), sheet}});
    TSalesheetDM& dm = *f.dm;
    const QStringList items = storedItems(f);
    const QStringList subitems = storedSubitems(f);

    for (const QString& path : {QStringLiteral("change"), QStringLiteral("add"), QStringLiteral("delete"), QStringLiteral("expand")}) {
        c.execute(QStringLiteral("UPDATE salesheet SET status = :s"), {{QStringLiteral("s"), loaded}});
        dm.SalesheetZQ->close();
        QVERIFY(openSheet(dm, c, sheet));
        c.execute(QStringLiteral("UPDATE salesheet SET status = :s"), {{QStringLiteral("s"), stored}});
        try {
            if (path == QLatin1String("change")) {
                dm.SalesheetItemZQ->edit();
                dm.SalesheetItemZQwidth->setValue(250.0);
                dm.SalesheetItemZQ->post();
            } else if (path == QLatin1String("add")) {
                dm.AddDocumentItem({QStringLiteral("Aluminijumski profil"), 4.1, 20, 11}, true);
            } else if (path == QLatin1String("delete")) {
                dm.SalesheetItemZQ->remove();
            } else {
                dm.AddSubItems(item);
            }
            QFAIL(qPrintable(path + QStringLiteral(": the items of a sheet that is not open must not change")));
        } catch (const db::Error& e) {
            QCOMPARE(e.message(), _ERR_SHEET_NOT_OPEN);
        }
        QCOMPARE(storedItems(f), items);
        QCOMPARE(storedSubitems(f), subitems);
        QVERIFY(!c.inTransaction());
        // Nothing pending is left, and the sheet shows what is stored, so
        // that a form locks itself.
        QCOMPARE(dm.SalesheetItemZQ->state(), db::DataSet::State::Browse);
        QCOMPARE(dm.SalesheetItemZQ->recordCount(), 1);
        QCOMPARE(dm.SalesheetItemZQwidth->asDouble(), 100.0);
        QCOMPARE(dm.SalesheetZQstatus->asString(), stored);
    }
}

void TestSheetRules::statusChangedByAnotherWorkstation_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("loaded");  // what this workstation read
    QTest::addColumn<QString>("other");   // what the other one made of it meanwhile
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    for (const QString& b : TestDatabase::backends()) {
        QTest::addRow("%s: take over a sheet taken over", qPrintable(b)) << b << "0" << "1" << "take over" << _ERR_SHEET_CHANGED;
        QTest::addRow("%s: take over a sheet deleted", qPrintable(b)) << b << "0" << "deleted" << "take over" << _ERR_SHEET_GONE;
        QTest::addRow("%s: return a sheet closed", qPrintable(b)) << b << "1" << "2" << "return" << _ERR_SHEET_CHANGED;
        QTest::addRow("%s: close a sheet closed", qPrintable(b)) << b << "1" << "2" << "make errand" << _ERR_SHEET_CHANGED;
        QTest::addRow("%s: close a sheet returned", qPrintable(b)) << b << "1" << "0" << "make errand" << _ERR_SHEET_CHANGED;
        QTest::addRow("%s: delete a sheet taken over", qPrintable(b)) << b << "0" << "1" << "delete" << _ERR_CANT_DELETE_ST_0;
    }
}

void TestSheetRules::statusChangedByAnotherWorkstation()
{
    QFETCH(QString, backend);
    QFETCH(QString, loaded);
    QFETCH(QString, other);
    QFETCH(QString, action);
    QFETCH(QString, message);
    ModuleFixture f(backend);
    db::Connection& c = f.connection();
    c.exec(QStringLiteral("INSERT INTO user (userid, username, firstname, lastname) VALUES (2, 'zoran', 'Zoran', 'Ilić')"));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1), loaded);
    if (loaded != QLatin1String("0"))
        c.exec(QStringLiteral("UPDATE salesheet SET closedby = 2"));
    f.addItem(sheet, 100, 100, 1, 10, 20);
    TSalesheetDM& dm = *f.dm;
    QVERIFY(openSheet(dm, c, sheet));
    dm.LoadOptions();

    const auto otherStation = f.database.openAnother();
    if (other == QLatin1String("deleted"))
        otherStation->exec(QStringLiteral("DELETE FROM salesheet"));
    else
        otherStation->execute(QStringLiteral("UPDATE salesheet SET status = :s, closedby = :u"),
                              {{QStringLiteral("s"), other}, {QStringLiteral("u"), other == QLatin1String("0") ? QVariant() : QVariant(2)}});
    const QVariant closedBy = f.scalar(QStringLiteral("SELECT closedby FROM salesheet"));

    MessageBoxRecorder boxes;
    try {
        if (action == QLatin1String("take over"))
            dm.TakeOver();
        else if (action == QLatin1String("return"))
            dm.ReturnToOpen();
        else if (action == QLatin1String("make errand"))
            dm.CloseWithErrand();
        else
            dm.SalesheetZQ->remove();
        QFAIL("a change made against a status no longer stored must be refused");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), message);
    }
    QVERIFY(boxes.texts().isEmpty());
    // Nothing written: the other workstation's state stands.
    QCOMPARE(countOf(f, QStringLiteral("SELECT COUNT(*) FROM errand")), 0);
    QVERIFY(!c.inTransaction());
    if (other == QLatin1String("deleted")) {
        QCOMPARE(countOf(f, QStringLiteral("SELECT COUNT(*) FROM salesheet")), 0);
        return;
    }
    QCOMPARE(storedStatus(f, sheet), other);
    QCOMPARE(f.scalar(QStringLiteral("SELECT closedby FROM salesheet")), closedBy);
    QCOMPARE(countOf(f, QStringLiteral("SELECT COUNT(*) FROM salesheetitem")), 1);
    // The sheet shows the stored state.
    QCOMPARE(dm.SalesheetZQ->state(), db::DataSet::State::Browse);
    QCOMPARE(dm.SalesheetZQstatus->asString(), other);
    QCOMPARE(dm.SalesheetZQclosedbyperson->asString(), other == QLatin1String("0") ? QString() : QStringLiteral("Zoran Ilić"));
}

void TestSheetRules::oneWorkOrderPerSheet()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1), QStringLiteral("1"));
    f.addItem(sheet, 100, 100, 1, 10, 20);
    TSalesheetDM& dm = *f.dm;
    QVERIFY(openSheet(dm, f.connection(), sheet));
    dm.LoadOptions();
    QVERIFY(dm.MakeErrand());
    try {
        dm.MakeErrand();
        QFAIL("a second work order of one sheet must be refused");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), _ERR_SHEET_HAS_ERRAND);
    }
    QCOMPARE(countOf(f, QStringLiteral("SELECT COUNT(*) FROM errand")), 1);
    QCOMPARE(countOf(f, QStringLiteral("SELECT COUNT(*) FROM erranditem")), 2);
}

void TestSheetRules::proposalsSkipNumbersInUse_data()
{
    TestDatabase::addBackends();
}

void TestSheetRules::proposalsSkipNumbersInUse()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.dm->LoadOptions();
    db::Query& sheets = *f.dm->SalesheetZQ;
    sheets.setConnection(&f.connection());
    sheets.open();
    // Each case in a year of its own: the numbers stored in it, the proposal.
    const QVector<std::tuple<int, QStringList, QString>> cases = {
        {2020, {}, "001/20"},
        // The second of three was deleted: the count gives the third's number.
        {2021, {"001/21", "003/21"}, "004/21"},
        {2022, {"002/22"}, "003/22"},
        {2023, {"002/23", "003/23", "004/23", "005/23"}, "006/23"},
        {2024, {"001/24", "003/24", "004/24", "005/24", "006/24", "007/24", "008/24", "009/24", "010/24", "011/24",
                "012/24", "013/24", "014/24", "015/24", "016/24", "017/24", "018/24", "019/24", "020/24"}, "021/24"},
    };
    for (const auto& [year, stored, proposed] : cases) {
        for (const QString& n : stored)
            f.addSheet(n, QDate(year, 5, 1));
        const QDate date(year, 6, 1);
        QCOMPARE(f.dm->GetDocNum(date), proposed);
        // A new sheet saves with it.
        sheets.append();
        f.dm->SalesheetZQdocumentdate->setValue(date);
        f.dm->SalesheetZQpartnerid->setValue(1);
        f.dm->SalesheetZQdocname->setValue(f.dm->GetDocNum(date));
        sheets.post();
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE docname = :n"), {{QStringLiteral("n"), proposed}}).toInt(), 1);
    }
}

void TestSheetRules::errandNumbersSkipNumbersInUse()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    // Of the year's two errands the first was deleted; one of another type
    // holds the number the count gives, and does not count.
    for (const auto& [type, number] : {std::pair{"R", "002/"}, std::pair{"X", "003/"}})
        f.connection().exec(QStringLiteral("INSERT INTO errand (erranddate, errandtype, number, status) VALUES (:d, :t, :n, 'p')"),
                            {{QStringLiteral("d"), QDate::currentDate()}, {QStringLiteral("t"), QString::fromLatin1(type)},
                             {QStringLiteral("n"), QString::fromLatin1(number) + yy}});
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1), QStringLiteral("1"));
    f.addItem(sheet, 100, 100, 1, 10, 20);
    QVERIFY(openSheet(*f.dm, f.connection(), sheet));
    f.dm->LoadOptions();
    QCOMPARE(f.dm->GetErrandNum(QStringLiteral("R"), QDate::currentDate()), QStringLiteral("003/") + yy);
    QVERIFY(f.dm->CloseWithErrand());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM errand WHERE errandtype = 'R' AND number = :n"),
                      {{QStringLiteral("n"), QStringLiteral("003/") + yy}})
                 .toInt(),
             1);
    QCOMPARE(storedStatus(f, sheet), QStringLiteral("2"));
}

void TestSheetRules::errandNumberRepeatsInTheNextPeriod_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("earlier");  // a day of the period before today's
    QTest::addColumn<QString>("period"); // today's, as stored beside the number
    const QDate today = QDate::currentDate();
    for (const QString& b : TestDatabase::backends()) {
        QTest::addRow("%s: per year, without the year", qPrintable(b))
            << b << "{g}{g}{g}" << today.addYears(-1) << today.toString(QStringLiteral("yyyy"));
        QTest::addRow("%s: per month, without the month", qPrintable(b))
            << b << "{m}{m}{m}" << QDate(today.year(), today.month(), 1).addDays(-1) << today.toString(QStringLiteral("yyyy-MM"));
    }
}

// A format without its period's date gives the last period's numbers again:
// the number is unique within its type and period, and no more.
void TestSheetRules::errandNumberRepeatsInTheNextPeriod()
{
    QFETCH(QString, backend);
    QFETCH(QString, format);
    QFETCH(QDate, earlier);
    QFETCH(QString, period);
    ModuleFixture f(backend);
    host::TDBIniFile(f.connection()).WriteString(QStringLiteral("Errand"), QStringLiteral("ErrNumFmt"), format);
    f.connection().exec(QStringLiteral("INSERT INTO errand (erranddate, errandtype, number, status) VALUES (:d, 'R', '001', 'p')"),
                        {{QStringLiteral("d"), earlier}});
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1), QStringLiteral("1"));
    f.addItem(sheet, 100, 100, 1, 10, 20);
    QVERIFY(openSheet(*f.dm, f.connection(), sheet));
    f.dm->LoadOptions();
    QCOMPARE(f.dm->GetErrandNum(QStringLiteral("R"), QDate::currentDate()), QStringLiteral("001"));
    QVERIFY(f.dm->CloseWithErrand());
    QCOMPARE(f.scalar(QStringLiteral("SELECT numberperiod FROM errand WHERE number = '001' AND erranddate = :d"),
                      {{QStringLiteral("d"), QDate::currentDate()}})
                 .toString(),
             period);
    // The key refuses the number a second time in the period, whoever writes it.
    QVERIFY_THROWS_EXCEPTION(db::DuplicateKey,
                             f.connection().exec(QStringLiteral("INSERT INTO errand (erranddate, errandtype, number, status, numberperiod) "
                                                                "VALUES (:d, 'R', '001', 'p', :p)"),
                                                 {{QStringLiteral("d"), QDate::currentDate()}, {QStringLiteral("p"), period}}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM errand WHERE number = '001'")).toInt(), 2);
}

void TestSheetRules::proposalTakenMeanwhileIsNumberedAfresh_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("how");
    for (const QString& b : TestDatabase::backends()) {
        // Another workstation saved the proposed number before this one saves.
        QTest::addRow("%s: saved before", qPrintable(b)) << b << "before";
        // It got there between this one's check and its write: the index refuses.
        QTest::addRow("%s: saved between check and write", qPrintable(b)) << b << "between";
    }
}

void TestSheetRules::proposalTakenMeanwhileIsNumberedAfresh()
{
    QFETCH(QString, backend);
    QFETCH(QString, how);
    ModuleFixture f(backend);
    db::Connection& c = f.connection();
    TSalesheetDM& dm = *f.dm;
    dm.LoadOptions();
    dm.SalesheetZQ->setConnection(&c);
    dm.SalesheetZQ->open();
    dm.SalesheetZQ->append();
    dm.SalesheetZQdocumentdate->setValue(QDate(2024, 6, 1));
    dm.SalesheetZQpartnerid->setValue(1);
    dm.SalesheetZQdocname->setValue(dm.GetDocNum(QDate(2024, 6, 1)));
    QCOMPARE(dm.SalesheetZQdocname->asString(), QStringLiteral("001/24"));
    if (how == QLatin1String("before"))
        f.database.openAnother()->exec(
            QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, docname) VALUES ('2024-06-01', 1, 1, '001/24')"));
    else
        c.failStatement(4, db::Fault::DuplicateKey);
    dm.SalesheetZQ->post();
    QVERIFY(!c.failurePending());
    QCOMPARE(dm.SalesheetZQ->state(), db::DataSet::State::Browse);
    const QString saved = how == QLatin1String("before") ? QStringLiteral("002/24") : QStringLiteral("001/24");
    QCOMPARE(dm.SalesheetZQdocname->asString(), saved);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE docname = :n"), {{QStringLiteral("n"), saved}}).toInt(), 1);
    QCOMPARE(c.retryCount(), how == QLatin1String("before") ? 0 : 1);
}

QTEST_MAIN(TestSheetRules)
#include "tst_sheetrules.moc"
