#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <cmath>

// Materials, sub-items, their recomputation on every item save, and the totals
// with the refresh they post to the detail form.
class TestMaterials : public QObject {
    Q_OBJECT
private slots:
    void newMaterial_data();
    void newMaterial();
    void formulaByProductPair_data() { TestDatabase::addBackends(); }
    void formulaByProductPair();

    void expandItem_data();
    void expandItem();
    void expandingReplacesSubitems_data() { TestDatabase::addBackends(); }
    void expandingReplacesSubitems();
    void productWithoutMaterials_data() { TestDatabase::addBackends(); }
    void productWithoutMaterials();
    void failedExpansionAddsNothing_data();
    void failedExpansionAddsNothing();

    void saveRecomputesEverySubitem_data() { TestDatabase::addBackends(); }
    void saveRecomputesEverySubitem();
    void deletedMaterialKeepsQuantity_data() { TestDatabase::addBackends(); }
    void deletedMaterialKeepsQuantity();
    void failedRecomputationChangesNothing_data() { TestDatabase::addBackends(); }
    void failedRecomputationChangesNothing();
    void savedPriceIsShownPrice_data() { TestDatabase::addBackends(); }
    void savedPriceIsShownPrice();

    void deleteItemRemovesItsSubitems_data() { TestDatabase::addBackends(); }
    void deleteItemRemovesItsSubitems();
    void failedSubitemDeletionKeepsItem_data() { TestDatabase::addBackends(); }
    void failedSubitemDeletionKeepsItem();

    void totals_data();
    void totals();
    void refreshIsPostedToLiveForm();
    void sheetSaveRefreshesTotals_data() { TestDatabase::addBackends(); }
    void sheetSaveRefreshesTotals();
};

namespace {

const QString kAskComment = QStringLiteral("Izaberite boju profila");

// A form stand-in that counts the refresh requests it receives.
class RefreshCounter : public QWidget {
public:
    int refreshes = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Type(WM_SALESHEET_REFRESH))
            ++refreshes;
        return QWidget::event(e);
    }
};

qint32 addProduct(ModuleFixture& f, const QString& name, double price)
{
    f.connection().exec(QStringLiteral("INSERT INTO product (name, price, tax) VALUES (:n, :p, 20)"),
                        {{QStringLiteral("n"), name}, {QStringLiteral("p"), price}});
    return f.scalar(QStringLiteral("SELECT MAX(productid) FROM product")).toInt();
}

// A material row of a product; a productId of 0 leaves the material product empty.
qint32 addMaterial(ModuleFixture& f, qint32 parentId, qint32 productId, const QString& formula, bool ask = false,
                   const QString& comment = {})
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula, ask, comment) "
                                       "VALUES (:pa, :p, :f, :a, :c)"),
                        {{QStringLiteral("pa"), parentId},
                         {QStringLiteral("p"), productId ? QVariant(productId) : QVariant()},
                         {QStringLiteral("f"), formula},
                         {QStringLiteral("a"), ask},
                         {QStringLiteral("c"), comment.isEmpty() ? QVariant() : QVariant(comment)}});
    return f.scalar(QStringLiteral("SELECT MAX(salesheetitemmaterialid) FROM salesheetitemmaterial")).toInt();
}

void addSubitem(ModuleFixture& f, qint32 sheetId, qint32 itemId, qint32 productId, double quantity, qint32 formulaId = 0)
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid, formulaid) "
                                       "VALUES (:i, :p, :q, :s, :m)"),
                        {{QStringLiteral("i"), itemId}, {QStringLiteral("p"), productId}, {QStringLiteral("q"), quantity},
                         {QStringLiteral("s"), sheetId}, {QStringLiteral("m"), formulaId ? QVariant(formulaId) : QVariant()}});
}

// The sub-items of an item as "material:product:quantity", in the order of their ids.
QStringList subitemsOf(ModuleFixture& f, qint32 itemId)
{
    QSqlQuery q = f.connection().exec(QStringLiteral("SELECT formulaid, productid, quantity, salesheetid FROM salesheetsubitem "
                                                     "WHERE parentid = :i ORDER BY salesheetsubitemid"),
                                      {{QStringLiteral("i"), itemId}});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2:%3").arg(q.value(0).isNull() ? QString() : q.value(0).toString(), q.value(1).toString(),
                                             QString::number(q.value(2).toDouble()));
    return out;
}

bool openSheet(ModuleFixture& f, qint32 sheetId)
{
    f.dm->SalesheetZQ->setConnection(&f.connection());
    f.dm->SalesheetZQ->open();
    if (!f.dm->SalesheetZQ->locate(QStringLiteral("salesheetid"), sheetId))
        return false;
    f.dm->DocumentItemsOpen();
    return f.dm->SalesheetItemZQ->isActive();
}

// Edits one item through the items dataset and saves it, as the detail form does.
void saveItem(TSalesheetDM& dm, qint32 itemId, db::Field* field, double value)
{
    QVERIFY(dm.SalesheetItemZQ->locate(QStringLiteral("salesheetitemid"), itemId));
    dm.SalesheetItemZQ->edit();
    field->setValue(value);
    dm.SalesheetItemZQ->post();
}

void lockTable(ModuleFixture& f, const QString& table)
{
    if (f.connection().dialect().backend() == db::Backend::SQLite)
        f.connection().exec(QStringLiteral("CREATE TRIGGER keep_rows BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'zaključano'); END").arg(table));
    else
        f.connection().exec(QStringLiteral("CREATE TRIGGER keep_rows BEFORE DELETE ON %1 FOR EACH ROW "
                                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'zaključano'").arg(table));
}

} // namespace

void TestMaterials::newMaterial_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("answer");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: product chosen", qPrintable(backend)) << backend << QStringLiteral("chosen");
        QTest::addRow("%s: chooser cancelled", qPrintable(backend)) << backend << QStringLiteral("cancelled");
        QTest::addRow("%s: no product service", qPrintable(backend)) << backend << QStringLiteral("no service");
    }
}

void TestMaterials::newMaterial()
{
    QFETCH(QString, backend);
    QFETCH(QString, answer);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    MessageBoxRecorder boxes;
    TSalesheetDM& dm = *f.dm;
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid) VALUES (10)"));
    dm.ConstraintZQ->setConnection(&f.connection());
    dm.ConstraintZQ->open();
    dm.MaterialZQ->setConnection(&f.connection());
    dm.MaterialZQ->setParam(QStringLiteral("masterid"), 10);
    dm.MaterialZQ->open();
    if (answer == QLatin1String("chosen"))
        f.console->pickProduct({QStringLiteral("Aluminijumski profil"), 4.1, 20, 11});
    else if (answer == QLatin1String("cancelled"))
        f.console->cancelProduct();
    else
        f.console->removeService(host::IID_IProductService);

    dm.MaterialZQ->append();
    const int rows = f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial")).toInt();
    if (answer == QLatin1String("chosen")) {
        QCOMPARE(dm.MaterialZQ->state(), db::DataSet::State::Browse);
        QCOMPARE(rows, 1);
        QCOMPARE(f.scalar(QStringLiteral("SELECT parentid FROM salesheetitemmaterial")).toInt(), 10);
        QCOMPARE(f.scalar(QStringLiteral("SELECT productid FROM salesheetitemmaterial")).toInt(), 11);
        QVERIFY(f.scalar(QStringLiteral("SELECT formula FROM salesheetitemmaterial")).isNull());
        QCOMPARE(dm.MaterialZQmaterialname->asString(), QStringLiteral("Aluminijumski profil"));
        QVERIFY(!dm.MaterialZQsalesheetitemmaterialid->isNull());
        QCOMPARE(boxes.count(), 0);
    } else if (answer == QLatin1String("cancelled")) {
        QCOMPARE(dm.MaterialZQ->state(), db::DataSet::State::Browse);
        QCOMPARE(dm.MaterialZQ->recordCount(), 0);
        QCOMPARE(rows, 0);
    } else {
        QCOMPARE(dm.MaterialZQ->state(), db::DataSet::State::Insert);
        QCOMPARE(rows, 0);
        QCOMPARE(boxes.texts(), QStringList{host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME)});
        QCOMPARE(boxes.shown().at(0).kind, host::MessageKind::Error);
        QCOMPARE(f.console->productPicks(), 0);
        dm.MaterialZQ->cancel();
    }
}

void TestMaterials::formulaByProductPair()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 glass = addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}"));
    const qint32 twice = addMaterial(f, 10, 11, QStringLiteral("{POVRŠINA}"));
    const qint32 other = addMaterial(f, 11, 11, QStringLiteral("3"));
    QCOMPARE(dm.GetItemMaterialsFormula(10, 11), QStringLiteral("{KOLICINA}"));
    QCOMPARE(dm.GetItemMaterialsFormula(10, 99), QString());

    // The text is a value, never part of the statement.
    const QString formula = QStringLiteral("UPPER[{ŠIRINA}*2]+0.5 -- ' OR 1=1");
    dm.SetItemMaterialsFormula(10, 11, formula);
    const auto formulaOf = [&](qint32 id) {
        return f.scalar(QStringLiteral("SELECT formula FROM salesheetitemmaterial WHERE salesheetitemmaterialid = :i"),
                        {{QStringLiteral("i"), id}}).toString();
    };
    QCOMPARE(formulaOf(glass), formula);
    QCOMPARE(formulaOf(twice), formula);
    QCOMPARE(formulaOf(other), QStringLiteral("3"));
    QCOMPARE(dm.GetItemMaterialsFormula(10, 11), formula);
}

void TestMaterials::expandItem_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("comment");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: ask material with a comment", qPrintable(backend)) << backend << kAskComment;
        QTest::addRow("%s: ask material without a comment", qPrintable(backend)) << backend << QString();
    }
}

void TestMaterials::expandItem()
{
    QFETCH(QString, backend);
    QFETCH(QString, comment);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    MessageBoxRecorder boxes;
    TSalesheetDM& dm = *f.dm;
    const qint32 seal = addProduct(f, QStringLiteral("Silikon"), 3);
    const qint32 frame = addProduct(f, QStringLiteral("Profil beli"), 7);
    const qint32 m1 = addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}*2"));
    const qint32 m2 = addMaterial(f, 10, 0, QStringLiteral("({ŠIRINA}+{VISINA})*2"), true, comment);
    const qint32 m3 = addMaterial(f, 10, seal, QStringLiteral("{POVRŠINA}"));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 item = f.addItem(sheet, 100, 50, 3, 10, 20);
    QVERIFY(openSheet(f, sheet));
    f.console->pickProduct({QStringLiteral("Profil beli"), 7, 20, frame});

    const qint64 before = f.connection().statementCount();
    dm.AddSubItems(item);
    QVERIFY(f.connection().statementCount() > before);

    // The width and height in metres, the area of one piece (no constraint).
    QCOMPARE(subitemsOf(f, item), (QStringList{QStringLiteral("%1:11:6").arg(m1), QStringLiteral("%1:%2:3").arg(m2).arg(frame),
                                               QStringLiteral("%1:%2:0.5").arg(m3).arg(seal)}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetsubitem WHERE salesheetid = :s"), {{QStringLiteral("s"), sheet}}).toInt(), 3);
    QCOMPARE(f.console->productPicks(), 1);
    if (comment.isEmpty()) {
        QCOMPARE(boxes.count(), 0);
    } else {
        QCOMPARE(boxes.texts(), QStringList{comment});
        QCOMPARE(boxes.shown().at(0).kind, host::MessageKind::Confirmation);
        QCOMPARE(boxes.shown().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // The sub-items dataset shows the new rows with the ids the database gave them.
    QCOMPARE(dm.SubitemsZQ->recordCount(), 3);
    dm.SubitemsZQ->first();
    QVERIFY(!dm.SubitemsZQsalesheetsubitemid->isNull());
}

void TestMaterials::expandingReplacesSubitems()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 m1 = addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}"));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 item = f.addItem(sheet, 100, 50, 2, 10, 20);
    const qint32 other = f.addItem(sheet, 100, 50, 2, 10, 20);
    addSubitem(f, sheet, item, 10, 99);
    addSubitem(f, sheet, item, 11, 98, m1);
    addSubitem(f, sheet, other, 11, 97, m1);
    QVERIFY(openSheet(f, sheet));
    dm.AddSubItems(item);
    QCOMPARE(subitemsOf(f, item), QStringList{QStringLiteral("%1:11:2").arg(m1)});
    QCOMPARE(subitemsOf(f, other), QStringList{QStringLiteral("%1:11:97").arg(m1)});
}

void TestMaterials::productWithoutMaterials()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    MessageBoxRecorder boxes;
    addMaterial(f, 11, 10, QStringLiteral("1"));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 item = f.addItem(sheet, 100, 50, 2, 10, 20);
    QVERIFY(openSheet(f, sheet));
    f.dm->AddSubItems(item);
    QCOMPARE(subitemsOf(f, item), QStringList());
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(f.console->productPicks(), 0);
}

void TestMaterials::failedExpansionAddsNothing_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("shown");
    const QString required = host::_CMN_FIELD_REQUIRED_ERR.arg(QStringLiteral("Materijal"));
    const QString noModule = host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME);
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: formula of the last material fails", qPrintable(backend))
            << backend << QStringLiteral("formula") << QString() << QStringList{kAskComment};
        // The expansion stops at the material without a product: the next
        // material's prompt is never shown.
        QTest::addRow("%s: chooser cancelled", qPrintable(backend))
            << backend << QStringLiteral("cancelled") << required << QStringList{kAskComment};
        QTest::addRow("%s: no product service", qPrintable(backend))
            << backend << QStringLiteral("no service") << required << QStringList{noModule};
        QTest::addRow("%s: item not among the sheet's items", qPrintable(backend))
            << backend << QStringLiteral("no item") << QString() << QStringList();
    }
}

void TestMaterials::failedExpansionAddsNothing()
{
    QFETCH(QString, backend);
    QFETCH(QString, failure);
    QFETCH(QString, error);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    MessageBoxRecorder boxes;
    TSalesheetDM& dm = *f.dm;
    const qint32 m1 = addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}"));
    addMaterial(f, 10, 0, QStringLiteral("1"), true, kAskComment);
    addMaterial(f, 10, 0, QStringLiteral("2"), true, QStringLiteral("Druga boja"));
    addMaterial(f, 10, 11, failure == QLatin1String("formula") ? QStringLiteral("RANGES([{KOLICINA}],[1],[4])") : QStringLiteral("3"));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 item = f.addItem(sheet, 100, 50, 2, 10, 20);
    addSubitem(f, sheet, item, 11, 42, m1);
    QVERIFY(openSheet(f, sheet));
    if (failure == QLatin1String("formula")) {
        f.console->pickProduct({QStringLiteral("Staklo float 4 mm"), 20, 20, 10});
        f.console->pickProduct({QStringLiteral("Staklo float 4 mm"), 20, 20, 10});
    } else if (failure == QLatin1String("cancelled")) {
        f.console->cancelProduct();
    } else if (failure == QLatin1String("no service")) {
        f.console->removeService(host::IID_IProductService);
    }

    const qint32 target = failure == QLatin1String("no item") ? item + 100 : item;
    try {
        dm.AddSubItems(target);
        QFAIL("the expansion should have failed");
    } catch (const db::Error& e) {
        if (!error.isEmpty())
            QCOMPARE(e.message(), error);
    }
    // The item's sub-items are as they were: the old one stays, none was added.
    QCOMPARE(subitemsOf(f, item), QStringList{QStringLiteral("%1:11:42").arg(m1)});
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetsubitem")).toInt(), 1);
    QFETCH(QStringList, shown);
    // Both prompts come before the last material fails.
    if (failure == QLatin1String("formula"))
        shown << QStringLiteral("Druga boja");
    QCOMPARE(boxes.texts(), shown);
}

void TestMaterials::saveRecomputesEverySubitem()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 m1 = addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}*2"));
    const qint32 m2 = addMaterial(f, 10, 11, QStringLiteral("{POVRŠINA}"));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 other = f.addSheet(QStringLiteral("2/24"), QDate(2024, 3, 15));
    // Added as the form adds it: no dimensions yet, quantity 1.
    const qint32 a = f.addItem(sheet, 0, 0, 1, 10, 20);
    const qint32 b = f.addItem(sheet, 200, 100, 1, 10, 20);
    const qint32 foreign = f.addItem(other, 100, 100, 1, 10, 20);
    addSubitem(f, other, foreign, 11, 77, m1);
    QVERIFY(openSheet(f, sheet));
    dm.AddSubItems(a);
    dm.AddSubItems(b);
    QCOMPARE(subitemsOf(f, a), (QStringList{QStringLiteral("%1:11:2").arg(m1), QStringLiteral("%1:11:0").arg(m2)}));

    saveItem(dm, a, dm.SalesheetItemZQquantity, 3);
    QCOMPARE(subitemsOf(f, a), (QStringList{QStringLiteral("%1:11:6").arg(m1), QStringLiteral("%1:11:0").arg(m2)}));
    saveItem(dm, a, dm.SalesheetItemZQwidth, 150);
    saveItem(dm, a, dm.SalesheetItemZQheight, 100);
    QCOMPARE(subitemsOf(f, a), (QStringList{QStringLiteral("%1:11:6").arg(m1), QStringLiteral("%1:11:1.5").arg(m2)}));

    // An edited formula takes effect at the next save of any item of the sheet,
    // for every item; unchanged items get the same quantities again.
    f.connection().exec(QStringLiteral("UPDATE salesheetitemmaterial SET formula = '{KOLICINA}*5' WHERE salesheetitemmaterialid = :m"),
                        {{QStringLiteral("m"), m1}});
    saveItem(dm, a, dm.SalesheetItemZQquantity, 4);
    QCOMPARE(subitemsOf(f, a), (QStringList{QStringLiteral("%1:11:20").arg(m1), QStringLiteral("%1:11:1.5").arg(m2)}));
    QCOMPARE(subitemsOf(f, b), (QStringList{QStringLiteral("%1:11:5").arg(m1), QStringLiteral("%1:11:2").arg(m2)}));
    // Another sheet's sub-items are not this save's business.
    QCOMPARE(subitemsOf(f, foreign), QStringList{QStringLiteral("%1:11:77").arg(m1)});

    // A quantity changed behind the module's back is put right at the next save,
    // though nothing the formulas read has changed.
    f.connection().exec(QStringLiteral("UPDATE salesheetsubitem SET quantity = 999 WHERE parentid = :b"), {{QStringLiteral("b"), b}});
    saveItem(dm, a, dm.SalesheetItemZQquantity, 4);
    QCOMPARE(subitemsOf(f, b), (QStringList{QStringLiteral("%1:11:5").arg(m1), QStringLiteral("%1:11:2").arg(m2)}));
    // The cursor is back on the saved item and the controls are live again.
    QCOMPARE(dm.SalesheetItemZQsalesheetitemid->asInteger(), a);
    QVERIFY(!dm.SalesheetItemZQ->controlsDisabled());
}

void TestMaterials::deletedMaterialKeepsQuantity()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 kept = addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}"));
    const qint32 gone = addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}*10"));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 item = f.addItem(sheet, 100, 100, 1, 10, 20);
    QVERIFY(openSheet(f, sheet));
    dm.AddSubItems(item);
    f.connection().exec(QStringLiteral("DELETE FROM salesheetitemmaterial WHERE salesheetitemmaterialid = :m"), {{QStringLiteral("m"), gone}});
    saveItem(dm, item, dm.SalesheetItemZQquantity, 2);
    saveItem(dm, item, dm.SalesheetItemZQquantity, 3);
    QCOMPARE(subitemsOf(f, item), (QStringList{QStringLiteral("%1:11:3").arg(kept), QStringLiteral("%1:11:10").arg(gone)}));
}

void TestMaterials::failedRecomputationChangesNothing()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 m1 = addMaterial(f, 10, 11, QStringLiteral("{KOLICINA}*2"));
    // Valid up to quantity 2: there is no third value.
    const qint32 m2 = addMaterial(f, 10, 11, QStringLiteral("RANGES([{KOLICINA}],[1;2],[4;6])"));
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 a = f.addItem(sheet, 100, 100, 1, 10, 20);
    const qint32 b = f.addItem(sheet, 100, 100, 1, 10, 20);
    QVERIFY(openSheet(f, sheet));
    dm.AddSubItems(a);
    dm.AddSubItems(b);
    saveItem(dm, a, dm.SalesheetItemZQquantity, 1);
    const QStringList before = subitemsOf(f, a) + subitemsOf(f, b);
    QCOMPARE(before, (QStringList{QStringLiteral("%1:11:2").arg(m1), QStringLiteral("%1:11:4").arg(m2),
                                  QStringLiteral("%1:11:2").arg(m1), QStringLiteral("%1:11:4").arg(m2)}));
    const double storedPrice = f.scalar(QStringLiteral("SELECT price FROM salesheetitem WHERE salesheetitemid = :i"),
                                        {{QStringLiteral("i"), b}}).toDouble();
    dm.TotalAmount = 12345;

    // a's sub-items come first and would change; b's formula then fails.
    f.connection().exec(QStringLiteral("UPDATE salesheetitemmaterial SET formula = '{KOLICINA}*7' WHERE salesheetitemmaterialid = :m"),
                        {{QStringLiteral("m"), m1}});
    QVERIFY(dm.SalesheetItemZQ->locate(QStringLiteral("salesheetitemid"), b));
    dm.SalesheetItemZQ->edit();
    dm.SalesheetItemZQquantity->setValue(3.0);
    QVERIFY_THROWS_EXCEPTION(db::Error, dm.SalesheetItemZQ->post());

    // Nothing of the save stays: the item, its sheet's sub-items and prices
    // are as before it, and the row shows what is stored.
    QCOMPARE(f.scalar(QStringLiteral("SELECT quantity FROM salesheetitem WHERE salesheetitemid = :i"), {{QStringLiteral("i"), b}}).toDouble(), 1.0);
    QCOMPARE(subitemsOf(f, a) + subitemsOf(f, b), before);
    QCOMPARE(f.scalar(QStringLiteral("SELECT price FROM salesheetitem WHERE salesheetitemid = :i"), {{QStringLiteral("i"), b}}).toDouble(),
             storedPrice);
    QCOMPARE(dm.SalesheetItemZQ->state(), db::DataSet::State::Browse);
    QCOMPARE(dm.SalesheetItemZQquantity->asDouble(), 1.0);
    QCOMPARE(dm.SalesheetItemZQprice->asDouble(), storedPrice);
    QCOMPARE(dm.SalesheetItemZQsalesheetitemid->asInteger(), b);
    QVERIFY(!dm.SalesheetItemZQ->controlsDisabled());
    QVERIFY(!f.connection().inTransaction());
}

void TestMaterials::savedPriceIsShownPrice()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 two = addMaterial(f, 10, 11, QStringLiteral("2")); // 2 x 4.1 = 8.2
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 a = f.addItem(sheet, 200, 100, 1, 10, 10);
    const qint32 b = f.addItem(sheet, 100, 100, 1, 10, 10);
    const qint32 plain = f.addItem(sheet, 100, 100, 1, 10, 10);
    QVERIFY(openSheet(f, sheet));
    dm.AddSubItems(a);
    dm.AddSubItems(b);
    QCOMPARE(subitemsOf(f, a), QStringList{QStringLiteral("%1:11:2").arg(two)});
    const auto stored = [&](qint32 id) {
        return f.scalar(QStringLiteral("SELECT price FROM salesheetitem WHERE salesheetitemid = :i"), {{QStringLiteral("i"), id}}).toDouble();
    };
    // Expanding does not save the item: the price column still holds the price typed.
    QCOMPARE(stored(a), 10.0);

    saveItem(dm, a, dm.SalesheetItemZQwidth, 400); // area 4: 8.2 / 4 = 2.05
    QCOMPARE(dm.SalesheetItemZQprice->asDouble(), 2.05);
    QCOMPARE(stored(a), 2.05);
    QCOMPARE(stored(b), 8.2);
    QCOMPARE(stored(plain), 10.0);

    // A product price changed elsewhere reaches every item of the sheet at the next save.
    f.connection().exec(QStringLiteral("UPDATE product SET price = 5 WHERE productid = 11"));
    saveItem(dm, plain, dm.SalesheetItemZQdescription, 0);
    QCOMPARE(stored(a), 2.5);
    QCOMPARE(stored(b), 10.0);
    QCOMPARE(stored(plain), 10.0);

    // What is stored is what the totals count.
    QCOMPARE(dm.TotalAmount, 4 * 2.5 + 1 * 10.0 + 1 * 10.0);
    // The sheet reopened shows the same.
    dm.DocumentItemsOpen();
    QVERIFY(dm.SalesheetItemZQ->locate(QStringLiteral("salesheetitemid"), a));
    QCOMPARE(dm.SalesheetItemZQprice->asDouble(), 2.5);
    QCOMPARE(dm.SalesheetItemZQprice2->asDouble(), 10.0);
}

void TestMaterials::deleteItemRemovesItsSubitems()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 a = f.addItem(sheet, 100, 100, 1, 10, 20);
    const qint32 b = f.addItem(sheet, 100, 100, 1, 10, 20);
    addSubitem(f, sheet, a, 11, 1);
    addSubitem(f, sheet, a, 11, 2);
    addSubitem(f, sheet, b, 11, 3);
    QVERIFY(openSheet(f, sheet));
    QVERIFY(dm.SalesheetItemZQ->locate(QStringLiteral("salesheetitemid"), a));
    dm.SalesheetItemZQ->remove();
    QCOMPARE(subitemsOf(f, a), QStringList());
    QCOMPARE(subitemsOf(f, b), QStringList{QStringLiteral(":11:3")});
}

void TestMaterials::failedSubitemDeletionKeepsItem()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 a = f.addItem(sheet, 100, 100, 1, 10, 20);
    addSubitem(f, sheet, a, 11, 1);
    lockTable(f, QStringLiteral("salesheetsubitem"));
    QVERIFY(openSheet(f, sheet));
    QVERIFY_THROWS_EXCEPTION(db::Error, dm.SalesheetItemZQ->remove());
    QCOMPARE(dm.SalesheetItemZQ->recordCount(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitem")).toInt(), 1);
    QCOMPARE(subitemsOf(f, a), QStringList{QStringLiteral(":11:1")});
}

void TestMaterials::totals_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QVariant>("advance");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("withTax");
    QTest::addColumn<double>("due");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: advance payment", qPrintable(backend)) << backend << QStringLiteral("browse") << QVariant(10.0) << 35.0 << 41.5 << 31.5;
        QTest::addRow("%s: no advance payment", qPrintable(backend)) << backend << QStringLiteral("browse") << QVariant() << 35.0 << 41.5 << 41.5;
        QTest::addRow("%s: item being edited", qPrintable(backend)) << backend << QStringLiteral("item edit") << QVariant(10.0) << nan << nan << nan;
        QTest::addRow("%s: sheet being edited", qPrintable(backend)) << backend << QStringLiteral("sheet edit") << QVariant(10.0) << 35.0 << 41.5 << nan;
        QTest::addRow("%s: items not open", qPrintable(backend)) << backend << QStringLiteral("closed") << QVariant(10.0) << nan << nan << nan;
        QTest::addRow("%s: sheet without items", qPrintable(backend)) << backend << QStringLiteral("empty") << QVariant(10.0) << 0.0 << 0.0 << -10.0;
    }
}

void TestMaterials::totals()
{
    QFETCH(QString, backend);
    QFETCH(QString, situation);
    QFETCH(QVariant, advance);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    f.connection().exec(QStringLiteral("UPDATE salesheet SET advpayment = :a"), {{QStringLiteral("a"), advance}});
    if (situation != QLatin1String("empty")) {
        f.addItem(sheet, 200, 150, 1, 10, 10, 20); // area 3: 30, with tax 36
        f.addItem(sheet, 100, 100, 2, 10, 5, 10);  // area 1: 5, with tax 5.5
    }
    QVERIFY(openSheet(f, sheet));
    dm.SalesheetItemZQ->last();
    const qint32 current = dm.SalesheetItemZQsalesheetitemid->asInteger();
    if (situation == QLatin1String("item edit"))
        dm.SalesheetItemZQ->edit();
    else if (situation == QLatin1String("sheet edit"))
        dm.SalesheetZQ->edit();
    else if (situation == QLatin1String("closed"))
        dm.SalesheetItemZQ->close();

    dm.ForceDetailSumRefresh();
    const auto same = [](double actual, double expected) {
        return std::isnan(expected) ? std::isnan(actual) : qFuzzyCompare(1 + actual, 1 + expected);
    };
    QFETCH(double, total);
    QFETCH(double, withTax);
    QFETCH(double, due);
    QVERIFY2(same(dm.TotalAmount, total), qPrintable(QString::number(dm.TotalAmount)));
    QVERIFY2(same(dm.TotalWithTax, withTax), qPrintable(QString::number(dm.TotalWithTax)));
    QVERIFY2(same(dm.AmountDue, due), qPrintable(QString::number(dm.AmountDue)));
    if (dm.SalesheetItemZQ->isActive()) {
        QCOMPARE(dm.SalesheetItemZQsalesheetitemid->asInteger(), current);
        QVERIFY(!dm.SalesheetItemZQ->controlsDisabled());
    }
    if (dm.SalesheetItemZQ->isEditing())
        dm.SalesheetItemZQ->cancel();
    if (dm.SalesheetZQ->isEditing())
        dm.SalesheetZQ->cancel();
}

void TestMaterials::refreshIsPostedToLiveForm()
{
    TSalesheetDM dm;
    auto form = std::make_unique<RefreshCounter>();
    dm.DetailWindow = form.get();
    dm.ForceDetailSumRefresh();
    // Posted, not sent: nothing arrives until the event loop runs.
    QCOMPARE(form->refreshes, 0);
    QVERIFY(std::isnan(dm.TotalAmount));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(form->refreshes, 1);

    dm.ForceDetailSumRefresh();
    dm.ForceDetailSumRefresh();
    form.reset();
    QVERIFY(dm.DetailWindow.isNull());
    dm.ForceDetailSumRefresh();
    QCoreApplication::sendPostedEvents();
}

void TestMaterials::sheetSaveRefreshesTotals()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetDM& dm = *f.dm;
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
    const qint32 item = f.addItem(sheet, 200, 150, 1, 10, 10, 20);
    QVERIFY(openSheet(f, sheet));
    RefreshCounter form;
    dm.DetailWindow = &form;

    dm.SalesheetZQ->edit();
    dm.SalesheetZQadvpayment->setValue(6.0);
    dm.SalesheetZQ->post();
    QCOMPARE(dm.TotalWithTax, 36.0);
    QCOMPARE(dm.AmountDue, 30.0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(form.refreshes, 1);

    // An item save refreshes them as well.
    saveItem(dm, item, dm.SalesheetItemZQwidth, 100);
    QCOMPARE(dm.TotalAmount, 15.0);
    QCOMPARE(dm.AmountDue, 12.0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(form.refreshes, 2);
}

QTEST_MAIN(TestMaterials)
#include "tst_materials.moc"
