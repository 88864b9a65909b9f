#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "data/Money.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"

#include <QTest>
#include <cmath>
#include <limits>

// Product constraints and the items' calculated fields: area, amount, price
// with tax, and the price billed from the item's materials.
class TestPricing : public QObject {
    Q_OBJECT
private slots:
    void roundToHundredths_data();
    void roundToHundredths();
    void getArea();

    void calculatedFields_data();
    void calculatedFields();
    void calculationAbsorbsFailures_data();
    void calculationAbsorbsFailures();
    void reentryGuard_data() { TestDatabase::addBackends(); }
    void reentryGuard();
    void editRecalculates_data() { TestDatabase::addBackends(); }
    void editRecalculates();

    void newConstraint_data();
    void newConstraint();
    void deleteConstraintDeletesItsMaterials_data() { TestDatabase::addBackends(); }
    void deleteConstraintDeletesItsMaterials();
    void failedMaterialDeletionKeepsConstraint_data() { TestDatabase::addBackends(); }
    void failedMaterialDeletionKeepsConstraint();
};

namespace {

constexpr double absent = std::numeric_limits<double>::quiet_NaN();

// A constraint of product 10; an absent minimum is NaN.
TItemConstraint constraint(double minWidth, double minHeight, double minArea, qint32 productId = 10)
{
    TItemConstraint c;
    c.ProductID = productId;
    c.HasMinWidth = !std::isnan(minWidth);
    c.HasMinHeight = !std::isnan(minHeight);
    c.HasMinArea = !std::isnan(minArea);
    c.MinWidth = c.HasMinWidth ? minWidth : 0;
    c.MinHeight = c.HasMinHeight ? minHeight : 0;
    c.MinArea = c.HasMinArea ? minArea : 0;
    return c;
}

// A sub-item as (quantity, its product's price); a NaN price is a product without one.
using Lines = QList<QPointF>;
using Constraints = QList<TItemConstraint>;

QVariant orNull(double v)
{
    return std::isnan(v) ? QVariant() : QVariant(v);
}

qint32 addProduct(ModuleFixture& f, const QString& name, double price)
{
    f.connection().exec(QStringLiteral("INSERT INTO product (name, price, tax) VALUES (:n, :p, 20)"),
                        {{QStringLiteral("n"), name}, {QStringLiteral("p"), orNull(price)}});
    return f.scalar(QStringLiteral("SELECT MAX(productid) FROM product")).toInt();
}

void addSubitem(ModuleFixture& f, qint32 sheetId, qint32 itemId, qint32 productId, double quantity)
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid) VALUES (:i, :p, :q, :s)"),
                        {{QStringLiteral("i"), itemId}, {QStringLiteral("p"), productId}, {QStringLiteral("q"), quantity},
                         {QStringLiteral("s"), sheetId}});
}

// Opens the sheet and its items, as the detail form does.
bool openSheet(ModuleFixture& f, qint32 sheetId)
{
    f.dm->SalesheetZQ->setConnection(&f.connection());
    f.dm->SalesheetZQ->open();
    if (!f.dm->SalesheetZQ->locate(QStringLiteral("salesheetid"), sheetId))
        return false;
    f.dm->DocumentItemsOpen();
    return f.dm->SalesheetItemZQ->isActive();
}

void setConstraints(const Constraints& list)
{
    ItemConstraints.clear();
    for (const TItemConstraint& c : list)
        ItemConstraints.push_back(std::make_unique<TItemConstraint>(c));
}

} // namespace

Q_DECLARE_METATYPE(TItemConstraint)

void TestPricing::roundToHundredths_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("fails");
    // The quotient by the double 0.01 lies just below the half: down.
    QTest::newRow("0.375 gives 0.37") << 0.375 << 0.37 << false;
    QTest::newRow("0.125 gives 0.12") << 0.125 << 0.12 << false;
    QTest::newRow("-0.375 gives -0.37") << -0.375 << -0.37 << false;
    QTest::newRow("0.999 gives 1") << 0.999 << 1.0 << false;
    QTest::newRow("4.666 gives 4.67") << 4.666 << 4.67 << false;
    QTest::newRow("4.6 stays") << 4.6 << 4.6 << false;
    QTest::newRow("0.004 gives 0") << 0.004 << 0.0 << false;
    QTest::newRow("infinity fails") << std::numeric_limits<double>::infinity() << 0.0 << true;
    QTest::newRow("not a number fails") << std::numeric_limits<double>::quiet_NaN() << 0.0 << true;
    QTest::newRow("beyond 64-bit hundredths fails") << 1e18 << 0.0 << true;
}

void TestPricing::roundToHundredths()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QFETCH(bool, fails);
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(db::Error, RoundToHundredths(value));
        return;
    }
    QCOMPARE(RoundToHundredths(value), expected);
}

void TestPricing::getArea()
{
    TSalesheetDM dm;
    QCOMPARE(dm.GetArea(200, 150), 3.0);
    QCOMPARE(dm.GetArea(0, 150), 0.0);
    QCOMPARE(dm.GetArea(33.3, 10), 0.0333);
}

void TestPricing::calculatedFields_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<Constraints>("constraints");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("tax");
    QTest::addColumn<Lines>("subitems");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("price2");
    QTest::addColumn<double>("shownPrice");
    QTest::addColumn<double>("taxedprice");

    struct Case {
        const char* name;
        Constraints constraints;
        double width, height, quantity, price, tax;
        Lines subitems;
        double area, price2, shownPrice, taxedprice;
    };
    const Case cases[] = {
        {"no constraint: the area of one piece", {}, 200, 150, 3, 10, 20, {}, 3, 30, 10, 12},
        {"a constraint of another product does not apply", {constraint(absent, absent, absent, 11)}, 200, 150, 3, 10, 20, {}, 3, 30, 10, 12},
        {"constraint without minimums: area times quantity", {constraint(absent, absent, absent)}, 200, 150, 3, 10, 20, {}, 9, 90, 10, 12},
        {"minimum width raises the width for the area only", {constraint(100, absent, absent)}, 80, 50, 2, 10, 20, {}, 1, 10, 10, 12},
        {"width above the minimum width is kept", {constraint(100, absent, absent)}, 120, 50, 1, 10, 20, {}, 0.6, 6, 10, 12},
        {"height equal to the minimum height", {constraint(absent, 50, absent)}, 100, 50, 1, 10, 20, {}, 0.5, 5, 10, 12},
        {"height below the minimum height", {constraint(absent, 50, absent)}, 100, 40, 1, 10, 20, {}, 0.5, 5, 10, 12},
        {"both minimums raise a small piece", {constraint(100, 100, absent)}, 10, 10, 1, 10, 20, {}, 1, 10, 10, 12},
        {"minimum area is not raised for a larger piece, then raised for the line",
         {constraint(absent, absent, 1)}, 100, 120, 0.5, 10, 20, {}, 1, 10, 10, 12},
        {"minimum area per piece, then times the quantity", {constraint(absent, absent, 1)}, 50, 50, 3, 10, 20, {}, 3, 30, 10, 12},
        {"area equal to the minimum area", {constraint(absent, absent, 1)}, 100, 100, 1, 10, 20, {}, 1, 10, 10, 12},
        {"of two constraints of one product the later applies",
         {constraint(absent, absent, 5), constraint(absent, absent, absent)}, 200, 150, 3, 10, 20, {}, 9, 90, 10, 12},
        {"constraint without priced sub-items: price with tax", {constraint(100, absent, absent)}, 100, 100, 1, 10, 8, {}, 1, 10, 10, 10.8},
        {"material value replaces amount and price", {}, 200, 100, 1, 10, 20, {{2, 4.1}, {3, 0.333}}, 2, 9.2, 4.6, 5.52},
        {"material value under a constraint uses the raised area",
         {constraint(absent, absent, 2)}, 100, 100, 1, 10, 20, {{2, 4.1}, {3, 0.333}}, 2, 9.2, 4.6, 5.52},
        {"derived price rounded to two decimals, half down by the double 0.01",
         {}, 200, 100, 1, 10, 0, {{1, 0.75}}, 2, 0.75, 0.37, 0.37},
        {"derived price rounded up", {}, 300, 100, 1, 10, 20, {{14, 1}}, 3, 14, 4.67, 5.604},
        {"sub-item of a product without a price counts 0", {}, 200, 100, 1, 10, 20, {{2, 4.1}, {5, absent}}, 2, 8.2, 4.1, 4.92},
        {"sub-items worth 0 leave the price", {}, 200, 100, 1, 10, 20, {{0, 4.1}}, 2, 20, 10, 12},
        {"width 0 with a material value: no area, no amount, price unchanged",
         {}, 0, 100, 1, 10, 20, {{2, 4.1}}, 0, 0, 10, 12},
    };
    for (const QString& backend : TestDatabase::backends())
        for (const Case& c : cases)
            QTest::addRow("%s: %s", qPrintable(backend), c.name)
                << backend << c.constraints << c.width << c.height << c.quantity << c.price << c.tax << c.subitems
                << c.area << c.price2 << c.shownPrice << c.taxedprice;
}

void TestPricing::calculatedFields()
{
    QFETCH(QString, backend);
    QFETCH(Constraints, constraints);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, tax);
    QFETCH(Lines, subitems);

    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    const MessageBoxRecorder boxes;
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 item = f.addItem(sheet, width, height, quantity, 10, price, tax);
    for (int i = 0; i < subitems.size(); ++i)
        addSubitem(f, sheet, item, addProduct(f, QStringLiteral("Materijal %1").arg(i), subitems[i].y()), subitems[i].x());
    setConstraints(constraints);

    QVERIFY(openSheet(f, sheet));
    TSalesheetDM& dm = *f.dm;
    QTEST(dm.SalesheetItemZQarea->asDouble(), "area");
    QTEST(dm.SalesheetItemZQprice2->asDouble(), "price2");
    QTEST(dm.SalesheetItemZQprice->asDouble(), "shownPrice");
    QTEST(dm.SalesheetItemZQtaxedprice->asDouble(), "taxedprice");
    // The item keeps its own dimensions whatever the minimums.
    QCOMPARE(dm.SalesheetItemZQwidth->asDouble(), width);
    QCOMPARE(dm.SalesheetItemZQheight->asDouble(), height);
    QCOMPARE(dm.SalesheetItemZQquantity->asDouble(), quantity);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(dm.InItemCalc, false);
}

void TestPricing::calculationAbsorbsFailures_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("failure");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: material value cannot be read", qPrintable(backend)) << backend << QStringLiteral("database");
        QTest::addRow("%s: product id beyond 32 bits", qPrintable(backend)) << backend << QStringLiteral("product id");
    }
}

void TestPricing::calculationAbsorbsFailures()
{
    QFETCH(QString, backend);
    QFETCH(QString, failure);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    const MessageBoxRecorder boxes;
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    if (failure == QLatin1String("product id"))
        f.connection().exec(QStringLiteral("INSERT INTO salesheetitem (salesheetid, width, height, quantity, productid, price, tax) "
                                           "VALUES (:s, 200, 150, 1, 5000000000, 10, 20)"),
                            {{QStringLiteral("s"), sheet}});
    else
        f.addItem(sheet, 200, 150, 1, 10, 10, 20);
    QVERIFY(openSheet(f, sheet));
    TSalesheetDM& dm = *f.dm;
    if (failure == QLatin1String("database")) {
        QCOMPARE(dm.SalesheetItemZQarea->asDouble(), 3.0);
        f.connection().exec(QStringLiteral("DROP TABLE salesheetsubitem"));
        // Moving to the record calculates it again.
        dm.SalesheetItemZQ->first();
    }
    QCOMPARE(dm.SalesheetItemZQarea->asDouble(), 0.0);
    QCOMPARE(dm.SalesheetItemZQprice2->asDouble(), 0.0);
    QCOMPARE(dm.SalesheetItemZQtaxedprice->asDouble(), 12.0);
    QCOMPARE(dm.SalesheetItemZQprice->asDouble(), 10.0);
    QCOMPARE(dm.InItemCalc, false);
    QCOMPARE(boxes.count(), 0);
}

void TestPricing::reentryGuard()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 item = f.addItem(sheet, 200, 100, 1, 10, 10, 20);
    addSubitem(f, sheet, item, 11, 2); // 2 x 4.1
    QVERIFY(openSheet(f, sheet));
    TSalesheetDM& dm = *f.dm;
    QCOMPARE(dm.SalesheetItemZQprice->asDouble(), 4.1);

    // A calculation that starts while one runs returns at once and computes nothing.
    dm.InItemCalc = true;
    dm.SalesheetItemZQ->edit();
    dm.SalesheetItemZQprice->setValue(10.0);
    QVERIFY(dm.SalesheetItemZQarea->isNull());
    QCOMPARE(dm.SalesheetItemZQprice->asDouble(), 10.0);
    QCOMPARE(dm.InItemCalc, true);

    dm.InItemCalc = false;
    dm.SalesheetItemZQwidth->setValue(400.0);
    QCOMPARE(dm.SalesheetItemZQarea->asDouble(), 4.0);
    QCOMPARE(dm.SalesheetItemZQprice->asDouble(), 2.05);
    QCOMPARE(dm.InItemCalc, false);
    dm.SalesheetItemZQ->cancel();
}

void TestPricing::editRecalculates()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    f.addItem(sheet, 200, 150, 3, 10, 10, 20);
    setConstraints({constraint(absent, absent, 10)});
    QVERIFY(openSheet(f, sheet));
    TSalesheetDM& dm = *f.dm;
    // Raised to 10 per piece, times 3.
    QCOMPARE(dm.SalesheetItemZQarea->asDouble(), 30.0);
    // Constraints come from the list the sheet was opened with; an empty list
    // puts the item under the rule without a constraint at its next calculation.
    dm.UnLoadOptions();
    dm.SalesheetItemZQ->edit();
    dm.SalesheetItemZQquantity->setValue(4.0);
    QCOMPARE(dm.SalesheetItemZQarea->asDouble(), 3.0);
    QCOMPARE(dm.SalesheetItemZQprice2->asDouble(), 30.0);
    dm.SalesheetItemZQ->cancel();
}

void TestPricing::newConstraint_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("answer");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: product chosen", qPrintable(backend)) << backend << QStringLiteral("chosen");
        QTest::addRow("%s: chooser cancelled", qPrintable(backend)) << backend << QStringLiteral("cancelled");
        QTest::addRow("%s: no product service", qPrintable(backend)) << backend << QStringLiteral("no service");
    }
}

void TestPricing::newConstraint()
{
    QFETCH(QString, backend);
    QFETCH(QString, answer);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    MessageBoxRecorder boxes;
    TSalesheetDM& dm = *f.dm;
    if (answer == QLatin1String("chosen"))
        f.console->pickProduct({QStringLiteral("Staklo float 4 mm"), 20, 20, 10});
    else if (answer == QLatin1String("cancelled"))
        f.console->cancelProduct();
    else
        f.console->removeService(host::IID_IProductService);
    dm.ConstraintZQ->setConnection(&f.connection());
    dm.ConstraintZQ->open();
    dm.ConstraintZQ->append();

    const int rows = f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemconstraint")).toInt();
    if (answer == QLatin1String("chosen")) {
        QCOMPARE(dm.ConstraintZQ->state(), db::DataSet::State::Browse);
        QCOMPARE(rows, 1);
        QCOMPARE(f.scalar(QStringLiteral("SELECT productid FROM salesheetitemconstraint")).toInt(), 10);
        QVERIFY(f.scalar(QStringLiteral("SELECT width FROM salesheetitemconstraint")).isNull());
        QVERIFY(f.scalar(QStringLiteral("SELECT area FROM salesheetitemconstraint")).isNull());
        QCOMPARE(dm.ConstraintZQname->asString(), QStringLiteral("Staklo float 4 mm"));
        QCOMPARE(boxes.count(), 0);
    } else if (answer == QLatin1String("cancelled")) {
        QCOMPARE(dm.ConstraintZQ->state(), db::DataSet::State::Browse);
        QCOMPARE(dm.ConstraintZQ->recordCount(), 0);
        QCOMPARE(rows, 0);
        QCOMPARE(boxes.count(), 0);
    } else {
        QCOMPARE(dm.ConstraintZQ->state(), db::DataSet::State::Insert);
        QCOMPARE(rows, 0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().at(0).kind, host::MessageKind::Error);
        QCOMPARE(boxes.shown().at(0).text, host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME));
        QCOMPARE(boxes.shown().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(f.console->productPicks(), 0);
        dm.ConstraintZQ->cancel();
    }
}

namespace {

void addMaterial(ModuleFixture& f, qint32 parentId, qint32 productId, const QString& formula)
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula) VALUES (:pa, :p, :f)"),
                        {{QStringLiteral("pa"), parentId}, {QStringLiteral("p"), productId}, {QStringLiteral("f"), formula}});
}

void openConstraintOf(ModuleFixture& f, qint32 productId)
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid) VALUES (:p)"), {{QStringLiteral("p"), productId}});
    f.dm->ConstraintZQ->setConnection(&f.connection());
    f.dm->ConstraintZQ->open();
    f.dm->ConstraintZQ->locate(QStringLiteral("productid"), productId);
}

} // namespace

void TestPricing::deleteConstraintDeletesItsMaterials()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}"));
    addMaterial(f, 10, 11, QStringLiteral("{POVRŠINA}"));
    addMaterial(f, 11, 10, QStringLiteral("1"));
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid) VALUES (11)"));
    openConstraintOf(f, 10);
    f.dm->ConstraintZQ->remove();
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemconstraint WHERE productid = 10")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial WHERE parentid = 10")).toInt(), 0);
    // Another product's materials stay.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial WHERE parentid = 11")).toInt(), 1);
}

void TestPricing::failedMaterialDeletionKeepsConstraint()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}"));
    if (f.connection().dialect().backend() == db::Backend::SQLite)
        f.connection().exec(QStringLiteral("CREATE TRIGGER keep_materials BEFORE DELETE ON salesheetitemmaterial "
                                           "BEGIN SELECT RAISE(ABORT, 'materijal je zaključan'); END"));
    else
        f.connection().exec(QStringLiteral("CREATE TRIGGER keep_materials BEFORE DELETE ON salesheetitemmaterial FOR EACH ROW "
                                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'materijal je zaključan'"));
    openConstraintOf(f, 10);
    QVERIFY_THROWS_EXCEPTION(db::Error, f.dm->ConstraintZQ->remove());
    QCOMPARE(f.dm->ConstraintZQ->recordCount(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemconstraint WHERE productid = 10")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial WHERE parentid = 10")).toInt(), 1);
}

QTEST_MAIN(TestPricing)
#include "tst_pricing.moc"
