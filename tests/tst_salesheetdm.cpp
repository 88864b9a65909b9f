#include "commands/NumberCommand.h"
#include "data/SalesheetDMUnit.h"
#include "data/SalesheetSearch.h"
#include "data/SheetStatus.h"
#include "host/HostTexts.h"
#include "host/TDBIniFile.h"
#include "resources/SalesheetResourceString.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"

#include <QTest>

// The data module's queries, validations, life cycle and numbering against a
// real database on both backends.
class TestSalesheetDM : public QObject {
    Q_OBJECT
private slots:
    void componentsAndFields();

    void duplicateNumberIsRefused_data() { TestDatabase::addBackends(); }
    void duplicateNumberIsRefused();
    void emptyNumberFailsWithoutAskingUniqueness_data() { TestDatabase::addBackends(); }
    void emptyNumberFailsWithoutAskingUniqueness();
    void concurrentSaveOfOneNumber_data() { TestDatabase::addBackends(); }
    void concurrentSaveOfOneNumber();
    void documentItemsOpen_data() { TestDatabase::addBackends(); }
    void documentItemsOpen();
    void joinedColumnsAreNotStored_data() { TestDatabase::addBackends(); }
    void joinedColumnsAreNotStored();
    void assignedIdsAreReadBack_data() { TestDatabase::addBackends(); }
    void assignedIdsAreReadBack();

    void newSheetDefaults_data() { TestDatabase::addBackends(); }
    void newSheetDefaults();
    void newSheetWithoutSecurityServiceIsAbandoned_data() { TestDatabase::addBackends(); }
    void newSheetWithoutSecurityServiceIsAbandoned();
    void newSheetWithoutUserIsRefusedOnPost_data() { TestDatabase::addBackends(); }
    void newSheetWithoutUserIsRefusedOnPost();
    void deleteOpenSheetRemovesItsItems_data() { TestDatabase::addBackends(); }
    void deleteOpenSheetRemovesItsItems();
    void deleteRefusedUnlessOpen_data();
    void deleteRefusedUnlessOpen();
    void failedDeleteRemovesNothing_data() { TestDatabase::addBackends(); }
    void failedDeleteRemovesNothing();
    void statusTexts_data();
    void statusTexts();
    void permissionCheck_data();
    void permissionCheck();
    void statusCodesAndTexts_data();
    void statusCodesAndTexts();
    void unknownStatusCodes_data();
    void unknownStatusCodes();
    void unknownStatusTexts_data();
    void unknownStatusTexts();
    void currentStatusOfTheSheetShown_data();
    void currentStatusOfTheSheetShown();
    void sheetLocatedBeyondAFilteredList_data() { TestDatabase::addBackends(); }
    void sheetLocatedBeyondAFilteredList();

    void counts_data();
    void counts();
    void docNumFromStoredFormat_data() { TestDatabase::addBackends(); }
    void docNumFromStoredFormat();
    void loadAndUnloadOptions_data() { TestDatabase::addBackends(); }
    void loadAndUnloadOptions();
    void numberCommand_data();
    void numberCommand();
};

namespace {

// Opens the sheet list on the fixture's database.
void openSheets(ModuleFixture& f)
{
    f.dm->SalesheetZQ->setConnection(&f.connection());
    f.dm->SalesheetZQ->setSortedFields(QStringLiteral("salesheetid"));
    f.dm->SalesheetZQ->open();
}

void fillNewSheet(TSalesheetDM& dm, const QString& number)
{
    dm.SalesheetZQpartnerid->setValue(1);
    dm.SalesheetZQdocname->setValue(number);
}

} // namespace

void TestSalesheetDM::componentsAndFields()
{
    TSalesheetDM dm;
    QStringList names;
    for (db::DataSet* ds : {static_cast<db::DataSet*>(dm.SalesheetZQ), static_cast<db::DataSet*>(dm.SalesheetItemZQ),
                            static_cast<db::DataSet*>(dm.ConstraintZQ), static_cast<db::DataSet*>(dm.MaterialZQ),
                            static_cast<db::DataSet*>(dm.SubitemsZQ), static_cast<db::DataSet*>(dm.ErrandZQ),
                            static_cast<db::DataSet*>(dm.ErrandItemZQ)}) {
        QStringList fields;
        for (int i = 0; i < ds->fieldCount(); ++i)
            fields << ds->fieldAt(i).name();
        names << ds->objectName() + QLatin1Char(':') + fields.join(QLatin1Char(','));
    }
    QCOMPARE(names, QStringList({
        "SalesheetZQ:salesheetid,documentdate,partnerid,userid,comment,docname,partnername,partneraddress,partnerzip,"
        "partnercity,partnercode,partnernumber,partneremail,responsibleperson,advpayment,status,closedbyperson,closedby",
        "SalesheetItemZQ:salesheetitemid,salesheetid,width,height,quantity,productid,price,description,productname,area,"
        "price2,color,tax,taxedprice",
        "ConstraintZQ:productid,width,height,area,name",
        "MaterialZQ:salesheetitemmaterialid,parentid,productid,formula,materialname,ask,comment",
        "SubitemsZQ:salesheetsubitemid,parentid,productid,quantity,productname,salesheetid,formulaid",
        "ErrandZQ:errandid,parentid,comment,description,erranddate,errandtype,number,status,userid",
        "ErrandItemZQ:erranditemid,errandid,erranditemtype,productid,quantity,productname",
    }));
    QCOMPARE(dm.SalesheetItemZQarea->kind(), db::FieldKind::Calculated);
    QCOMPARE(dm.SalesheetItemZQtaxedprice->label(), QStringLiteral("Cena +PDV"));
    QCOMPARE(dm.SalesheetItemZQwidth->displayFormat(), QStringLiteral("0.###"));
    QCOMPARE(dm.SalesheetZQadvpayment->displayFormat(), QStringLiteral("0.00"));
    QVERIFY(dm.ConstraintZQname->required());
    QCOMPARE(dm.FieldValidations.size(), 4);
    QCOMPARE(dm.FieldValidations[0].field, dm.SalesheetZQdocname);
    QCOMPARE(dm.FieldValidations[1].field, dm.SalesheetZQdocname);
    QCOMPARE(dm.FieldValidations[2].field, dm.SalesheetZQdocumentdate);
    QCOMPARE(dm.FieldValidations[3].field, dm.SalesheetZQuserid);
    QVERIFY(!dm.InItemCalc);
    QCOMPARE(dm.ImageList.size(), 1);
    QCOMPARE(dm.ImageList[0].size(), QSize(16, 16));
    QVERIFY(dm.SaleSheetDocumentCDS->isActive() && dm.SaleSheetDocumentCDS->isEmpty());
    QVERIFY(!dm.SalesheetZQ->isActive());
    // Without a connection the options stay as they are.
    dm.LoadOptions();
    QVERIFY(dm.DocNumFormat.isEmpty());
}

void TestSalesheetDM::duplicateNumberIsRefused()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.addSheet(QStringLiteral("1/24"), QDate(2024, 1, 1));
    const qint32 second = f.addSheet(QStringLiteral("2/24"), QDate(2024, 1, 2));
    openSheets(f);
    // Re-posting a sheet with its own unchanged number is accepted.
    QVERIFY(f.dm->SalesheetZQ->locate(QStringLiteral("salesheetid"), second));
    f.dm->SalesheetZQ->edit();
    f.dm->SalesheetZQcomment->setValue(QStringLiteral("izmena"));
    f.dm->SalesheetZQ->post();
    f.dm->SalesheetZQ->edit();
    f.dm->SalesheetZQdocname->setValue(QStringLiteral("1/24"));
    try {
        f.dm->SalesheetZQ->post();
        QFAIL("a second sheet with the same number must be refused");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), host::_CMN_FIELD_INVALIDE_ERR.arg(QStringLiteral("Ime")));
    }
    QVERIFY(f.dm->SalesheetZQ->isEditing());
    QCOMPARE(f.scalar(QStringLiteral("SELECT docname FROM salesheet WHERE salesheetid = :i"), {{QStringLiteral("i"), second}}).toString(),
             QStringLiteral("2/24"));
}

void TestSalesheetDM::emptyNumberFailsWithoutAskingUniqueness()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.addSheet(QString(), QDate(2024, 1, 1));
    openSheets(f);
    db::Field& name = *f.dm->SalesheetZQdocname;
    const qint64 before = f.connection().statementCount();
    QVERIFY(!f.dm->TestDocNameUnique(name));
    QCOMPARE(f.connection().statementCount(), before);
    f.dm->SalesheetZQ->append();
    fillNewSheet(*f.dm, QString());
    try {
        f.dm->SalesheetZQ->post();
        QFAIL("an empty number must be refused");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), host::_CMN_FIELD_REQUIRED_ERR.arg(QStringLiteral("Ime")));
    }
    QCOMPARE(f.dm->SalesheetZQ->state(), db::DataSet::State::Insert);
}

void TestSalesheetDM::concurrentSaveOfOneNumber()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    openSheets(f);
    f.dm->SalesheetZQ->append();
    fillNewSheet(*f.dm, QStringLiteral("5/24"));
    // Another workstation saves the same number after our check would have passed.
    auto other = f.database.openAnother();
    other->exec(QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, docname) VALUES ('2024-01-01', 1, 1, '5/24')"));
    f.dm->SalesheetZQ->beforePost = nullptr;
    try {
        f.dm->SalesheetZQ->post();
        QFAIL("the unique index must refuse the second save");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), host::_CMN_FIELD_INVALIDE_ERR.arg(QStringLiteral("Ime")));
    }
    QCOMPARE(f.dm->SalesheetZQ->state(), db::DataSet::State::Insert);
    QCOMPARE(f.dm->SalesheetZQdocname->asString(), QStringLiteral("5/24"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), 1);
}

void TestSalesheetDM::documentItemsOpen()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 a = f.addSheet(QStringLiteral("1/24"), QDate(2024, 1, 1));
    const qint32 b = f.addSheet(QStringLiteral("2/24"), QDate(2024, 1, 2));
    f.addItem(a, 100, 100, 1, 10, 20);
    f.addItem(b, 50, 60, 2, 10, 20);
    f.addItem(b, 70, 80, 3, 11, 4.1);
    openSheets(f);
    QVERIFY(f.dm->SalesheetZQ->locate(QStringLiteral("salesheetid"), b));
    f.dm->SalesheetZQ->edit();
    f.dm->DocumentItemsOpen();
    QCOMPARE(f.dm->SalesheetItemZQ->recordCount(), 2);
    QCOMPARE(f.dm->SalesheetItemZQproductname->asString(), QStringLiteral("Staklo float 4 mm"));
    f.dm->SalesheetZQ->cancel();
    f.dm->SalesheetZQ->append();
    f.dm->DocumentItemsOpen();
    QVERIFY(f.dm->SalesheetItemZQ->isActive());
    QVERIFY(f.dm->SalesheetItemZQ->isEmpty());
}

void TestSalesheetDM::joinedColumnsAreNotStored()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    openSheets(f);
    f.dm->SalesheetZQ->append();
    fillNewSheet(*f.dm, QStringLiteral("1/24"));
    f.dm->SalesheetZQresponsibleperson->setValue(QStringLiteral("Petar Petrović"));
    f.dm->SalesheetZQ->post();
    QCOMPARE(f.dm->SalesheetZQresponsibleperson->asString(), QStringLiteral("Petar Petrović"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT userid FROM salesheet")).toInt(), 1);
    f.dm->SalesheetZQ->refresh();
    QCOMPARE(f.dm->SalesheetZQresponsibleperson->asString(), QStringLiteral("Mira Jovanović"));
}

void TestSalesheetDM::assignedIdsAreReadBack()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 1, 1));
    const qint32 item = f.addItem(sheet, 100, 100, 1, 10, 20);
    f.dm->ErrandZQ->setConnection(&f.connection());
    f.dm->ErrandZQ->open();
    f.dm->ErrandZQ->append();
    f.dm->ErrandZQerranddate->setValue(QDate(2024, 2, 1));
    f.dm->ErrandZQerrandtype->setValue(QStringLiteral("R"));
    f.dm->ErrandZQnumber->setValue(QStringLiteral("001/24"));
    f.dm->ErrandZQstatus->setValue(QStringLiteral("p"));
    f.dm->ErrandZQ->post();
    QCOMPARE(f.dm->ErrandZQerrandid->asInteger(), f.scalar(QStringLiteral("SELECT MAX(errandid) FROM errand")).toInt());
    f.dm->SubitemsZQ->setConnection(&f.connection());
    f.dm->SubitemsZQ->setParam(QStringLiteral("idsaleitem"), item);
    f.dm->SubitemsZQ->open();
    f.dm->SubitemsZQ->append();
    f.dm->SubitemsZQparentid->setValue(item);
    f.dm->SubitemsZQsalesheetid->setValue(sheet);
    f.dm->SubitemsZQproductid->setValue(11);
    f.dm->SubitemsZQquantity->setValue(2.5);
    f.dm->SubitemsZQ->post();
    QVERIFY(!f.dm->SubitemsZQsalesheetsubitemid->isNull());
    QCOMPARE(f.dm->SubitemsZQsalesheetsubitemid->asInteger(), f.scalar(QStringLiteral("SELECT MAX(salesheetsubitemid) FROM salesheetsubitem")).toInt());
}

void TestSalesheetDM::newSheetDefaults()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    openSheets(f);
    f.dm->SalesheetZQ->append();
    QCOMPARE(f.dm->SalesheetZQdocumentdate->asDate(), QDate::currentDate());
    QCOMPARE(f.dm->SalesheetZQuserid->asInteger(), 1);
    QCOMPARE(f.dm->SalesheetZQresponsibleperson->asString(), QStringLiteral("Mira Jovanović"));
    QCOMPARE(f.dm->SalesheetZQstatus->displayText(), QStringLiteral("Otvoren"));
    QVERIFY(f.dm->SalesheetZQdocname->isNull());
    QVERIFY(f.dm->SalesheetZQclosedby->isNull());
}

void TestSalesheetDM::newSheetWithoutSecurityServiceIsAbandoned()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.console->removeService(host::IID_ISecurityService);
    openSheets(f);
    try {
        f.dm->SalesheetZQ->append();
        QFAIL("the insertion must be abandoned");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME));
    }
    QCOMPARE(f.dm->SalesheetZQ->state(), db::DataSet::State::Browse);
    QVERIFY(f.dm->SalesheetZQ->isEmpty());
}

void TestSalesheetDM::newSheetWithoutUserIsRefusedOnPost()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.console->signOut();
    openSheets(f);
    f.dm->SalesheetZQ->append();
    QVERIFY(f.dm->SalesheetZQuserid->isNull());
    fillNewSheet(*f.dm, QStringLiteral("1/24"));
    try {
        f.dm->SalesheetZQ->post();
        QFAIL("a sheet without issuer must be refused");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), host::_CMN_FIELD_REQUIRED_ERR.arg(QStringLiteral("Izdao")));
    }
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), 0);
}

void TestSalesheetDM::deleteOpenSheetRemovesItsItems()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 keep = f.addSheet(QStringLiteral("1/24"), QDate(2024, 1, 1));
    const qint32 gone = f.addSheet(QStringLiteral("2/24"), QDate(2024, 1, 2));
    f.addItem(keep, 10, 10, 1, 10, 20);
    for (int i = 0; i < 3; ++i) {
        const qint32 item = f.addItem(gone, 10, 10, 1, 10, 20);
        f.connection().exec(QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid) VALUES (:p, 11, 1, :s)"),
                            {{QStringLiteral("p"), item}, {QStringLiteral("s"), gone}});
    }
    openSheets(f);
    QVERIFY(f.dm->SalesheetZQ->locate(QStringLiteral("salesheetid"), gone));
    f.dm->SalesheetZQ->remove();
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitem WHERE salesheetid = :s"), {{QStringLiteral("s"), gone}}).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetsubitem")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitem")).toInt(), 1);
}

void TestSalesheetDM::deleteRefusedUnlessOpen_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("status");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
        QTest::newRow(qPrintable(b + "/active")) << b << "1";
        QTest::newRow(qPrintable(b + "/closed")) << b << "2";
        QTest::newRow(qPrintable(b + "/unknown")) << b << "3";
        QTest::newRow(qPrintable(b + "/empty")) << b << "";
        QTest::newRow(qPrintable(b + "/null")) << b << QString();
    }
}

void TestSalesheetDM::deleteRefusedUnlessOpen()
{
    QFETCH(QString, backend);
    QFETCH(QString, status);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 1, 1), status);
    f.addItem(sheet, 10, 10, 1, 10, 20);
    openSheets(f);
    try {
        f.dm->SalesheetZQ->remove();
        QFAIL("only open sheets may be deleted");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Možete brisati samo otvorene zaključnice."));
    }
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitem")).toInt(), 1);
    QCOMPARE(f.dm->SalesheetZQ->recordCount(), 1);
}

void TestSalesheetDM::failedDeleteRemovesNothing()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 1, 1));
    f.addItem(sheet, 10, 10, 1, 10, 20);
    openSheets(f);
    // The sheet row's own delete fails after the items were deleted: all of it
    // goes back.
    f.connection().exec(QStringLiteral("CREATE TABLE blocker (salesheetid BIGINT NOT NULL, FOREIGN KEY (salesheetid) REFERENCES salesheet (salesheetid))"));
    f.connection().exec(QStringLiteral("INSERT INTO blocker (salesheetid) VALUES (:s)"), {{QStringLiteral("s"), sheet}});
    QVERIFY_THROWS_EXCEPTION(db::Error, f.dm->SalesheetZQ->remove());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitem")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt(), 1);
    QCOMPARE(f.dm->SalesheetZQ->recordCount(), 1);
    QVERIFY(!f.connection().inTransaction());
}

void TestSalesheetDM::statusTexts_data()
{
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("text");
    QTest::newRow("open") << QVariant(QStringLiteral("0")) << true << "Otvoren";
    QTest::newRow("active") << QVariant(QStringLiteral("1")) << true << "Aktivan";
    QTest::newRow("closed") << QVariant(QStringLiteral("2")) << true << "Zatvoren";
    QTest::newRow("unknown") << QVariant(QStringLiteral("3")) << true << "";
    QTest::newRow("empty") << QVariant(QString(QLatin1String(""))) << true << "";
    QTest::newRow("null") << QVariant() << true << "";
    QTest::newRow("editing open") << QVariant(QStringLiteral("0")) << false << "";
}

void TestSalesheetDM::statusTexts()
{
    QFETCH(QVariant, status);
    QFETCH(bool, display);
    QFETCH(QString, text);
    TSalesheetDM dm;
    db::MemDataSet m({{QStringLiteral("status"), db::FieldType::String, 1}});
    m.append();
    m.field(QStringLiteral("status")).setValue(status);
    QString shown = QStringLiteral("stale");
    dm.SalesheetZQstatusGetText(m.field(QStringLiteral("status")), shown, display);
    QCOMPARE(shown, text);
}

void TestSalesheetDM::permissionCheck_data()
{
    QTest::addColumn<bool>("serviceThere");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("granted") << true << true << true << "";
    QTest::newRow("refused") << true << false << false << host::_CMN_NO_PRIVILEGE;
    QTest::newRow("no security service") << false << true << false << host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME);
}

void TestSalesheetDM::permissionCheck()
{
    QFETCH(bool, serviceThere);
    QFETCH(bool, granted);
    QFETCH(bool, result);
    QFETCH(QString, message);
    ModuleFixture f(QStringLiteral("sqlite"));
    f.console->setDefaultPrivilege(false);
    f.console->setPrivilege(QStringLiteral("SH"), QStringLiteral("register"), granted);
    if (!serviceThere)
        f.console->removeService(host::IID_ISecurityService);
    MessageBoxRecorder boxes;
    QCOMPARE(f.dm->Can(QStringLiteral("SH"), QStringLiteral("register")), result);
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!boxes.shown().isEmpty())
        QCOMPARE(boxes.shown()[0].kind, host::MessageKind::Error);
    if (serviceThere)
        QCOMPARE(f.console->privilegeCalls(), (QVector<QPair<QString, QString>>{{QStringLiteral("SH"), QStringLiteral("register")}}));
}

void TestSalesheetDM::statusCodesAndTexts_data()
{
    QTest::addColumn<SheetStatus>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    // The codes are what existing databases hold.
    QTest::newRow("open") << SheetStatus::Open << "0" << "Otvoren";
    QTest::newRow("taken over") << SheetStatus::Active << "1" << "Aktivan";
    QTest::newRow("closed") << SheetStatus::Closed << "2" << "Zatvoren";
}

void TestSalesheetDM::statusCodesAndTexts()
{
    QFETCH(SheetStatus, status);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QCOMPARE(SheetStatusCode(status), code);
    QCOMPARE(SheetStatusFromCode(code), status);
    QCOMPARE(SheetStatusText(status), text);
    QCOMPARE(SheetStatusFromText(text), status);
    QCOMPARE(AllSheetStatuses().count(status), 1);
}

void TestSalesheetDM::unknownStatusCodes_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("null") << QVariant();
    QTest::newRow("empty") << QVariant(QStringLiteral(""));
    QTest::newRow("unknown") << QVariant(QStringLiteral("3"));
    QTest::newRow("two characters") << QVariant(QStringLiteral("00"));
    QTest::newRow("with a blank") << QVariant(QStringLiteral("1 "));
    QTest::newRow("the text") << QVariant(QStringLiteral("Otvoren"));
}

void TestSalesheetDM::unknownStatusCodes()
{
    QFETCH(QVariant, stored);
    QCOMPARE(SheetStatusFromCode(stored), std::nullopt);
}

void TestSalesheetDM::unknownStatusTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("lower case") << QStringLiteral("otvoren");
    QTest::newRow("with a blank") << QStringLiteral("Zatvoren ");
    QTest::newRow("the code") << QStringLiteral("1");
}

void TestSalesheetDM::unknownStatusTexts()
{
    QFETCH(QString, text);
    QCOMPARE(SheetStatusFromText(text), std::nullopt);
}

void TestSalesheetDM::currentStatusOfTheSheetShown_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<std::optional<SheetStatus>>("status");
    QTest::addColumn<bool>("editable");
    for (const QString& b : TestDatabase::backends()) {
        QTest::addRow("%s: open", qPrintable(b)) << b << "0" << std::optional(SheetStatus::Open) << true;
        QTest::addRow("%s: taken over", qPrintable(b)) << b << "1" << std::optional(SheetStatus::Active) << false;
        QTest::addRow("%s: closed", qPrintable(b)) << b << "2" << std::optional(SheetStatus::Closed) << false;
        QTest::addRow("%s: unknown", qPrintable(b)) << b << "3" << std::optional<SheetStatus>() << false;
        QTest::addRow("%s: empty", qPrintable(b)) << b << "" << std::optional<SheetStatus>() << false;
        // Not set yet: nothing forbids editing it.
        QTest::addRow("%s: null", qPrintable(b)) << b << QString() << std::optional<SheetStatus>() << true;
    }
}

void TestSalesheetDM::currentStatusOfTheSheetShown()
{
    QFETCH(QString, backend);
    QFETCH(QString, stored);
    QFETCH(std::optional<SheetStatus>, status);
    QFETCH(bool, editable);
    ModuleFixture f(backend);
    f.addSheet(QStringLiteral("1/24"), QDate(2024, 1, 1));
    const qint32 sheet = f.addSheet(QStringLiteral("2/24"), QDate(2024, 1, 2), stored);
    openSheets(f);
    QVERIFY(f.dm->SalesheetZQ->locate(QStringLiteral("salesheetid"), sheet));
    QCOMPARE(f.dm->CurrentStatus(), status);
    QCOMPARE(f.dm->CurrentSheetEditable(), editable);
    // The other row answers for itself.
    f.dm->SalesheetZQ->first();
    QCOMPARE(f.dm->CurrentStatus(), SheetStatus::Open);
}

void TestSalesheetDM::sheetLocatedBeyondAFilteredList()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.addSheet(QStringLiteral("1/24"), QDate(2024, 1, 1));
    f.addSheet(QStringLiteral("2/24"), QDate(2024, 1, 2), QStringLiteral("1"));
    TSalesheetSearch search;
    search.SetValue(QStringLiteral("status"), QStringLiteral("Otvoren"));
    QString statement;
    db::Params params;
    search.ParseSQL(statement, params, f.connection().dialect());
    TSalesheetSearch::Open(*f.dm->SalesheetZQ, &f.connection(), statement, params);
    QCOMPARE(f.dm->SalesheetZQ->recordCount(), 1);

    QVERIFY(f.dm->LocateSheet(QStringLiteral("2/24")));
    QCOMPARE(f.dm->SalesheetZQdocname->asString(), QStringLiteral("2/24"));
    QCOMPARE(f.dm->CurrentStatus(), SheetStatus::Active);
    QVERIFY(f.dm->LocateSheet(QStringLiteral("1/24")));
    QCOMPARE(f.dm->SalesheetZQdocname->asString(), QStringLiteral("1/24"));
    QVERIFY(!f.dm->LocateSheet(QStringLiteral("99/24")));
}

void TestSalesheetDM::counts_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<int>("errands");
    // Stored: sheets on 2023-12-31, 2024-01-01, 2024-03-01, 2024-03-15 (twice),
    // 2024-04-01; errands "R" on 2024-03-15 and 2024-01-01, one "X" on 2024-03-15.
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("mariadb")}) {
        QTest::newRow(qPrintable(b + "/year")) << b << "g" << QDate(2024, 3, 15) << 6 << 3;
        QTest::newRow(qPrintable(b + "/month")) << b << "m" << QDate(2024, 3, 15) << 4 << 2;
        QTest::newRow(qPrintable(b + "/day")) << b << "d" << QDate(2024, 3, 15) << 3 << 2;
        QTest::newRow(qPrintable(b + "/first of year")) << b << "d" << QDate(2024, 1, 1) << 2 << 2;
        QTest::newRow(qPrintable(b + "/year before")) << b << "g" << QDate(2023, 6, 1) << 2 << 1;
        QTest::newRow(qPrintable(b + "/first of month")) << b << "m" << QDate(2024, 4, 1) << 2 << 1;
    }
}

void TestSalesheetDM::counts()
{
    QFETCH(QString, backend);
    QFETCH(QString, letter);
    QFETCH(QDate, date);
    QFETCH(int, sheets);
    QFETCH(int, errands);
    ModuleFixture f(backend);
    int n = 0;
    for (const QDate& d : {QDate(2023, 12, 31), QDate(2024, 1, 1), QDate(2024, 3, 1), QDate(2024, 3, 15), QDate(2024, 3, 15), QDate(2024, 4, 1)})
        f.addSheet(QString::number(++n), d, QStringLiteral("2"));
    for (const auto& [type, d] : {std::pair{"R", "2024-03-15"}, std::pair{"R", "2024-01-01"}, std::pair{"X", "2024-03-15"}})
        f.connection().exec(QStringLiteral("INSERT INTO errand (erranddate, errandtype, number, status) VALUES (:d, :t, 'x', 'p')"),
                            {{QStringLiteral("d"), QString::fromLatin1(d)}, {QStringLiteral("t"), QString::fromLatin1(type)}});
    QCOMPARE(f.dm->GetDocCount(letter.at(0), date), sheets);
    QCOMPARE(f.dm->GetErrandCount(letter.at(0), QStringLiteral("R"), date), errands);
}

void TestSalesheetDM::docNumFromStoredFormat()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.addSheet(QStringLiteral("a"), QDate(2024, 3, 1));
    f.addSheet(QStringLiteral("b"), QDate(2024, 3, 2));
    f.dm->LoadOptions();
    QCOMPARE(f.dm->DocNumFormat, QStringLiteral("{g}{g}{g}/yy"));
    QCOMPARE(f.dm->GetDocNum(QDate(2024, 3, 15)), QStringLiteral("003/24"));
    f.dm->UnLoadOptions();
    host::TDBIniFile(f.connection()).WriteString(QStringLiteral("Document"), QStringLiteral("DocNumFmt"), QStringLiteral("  {mag}{m}{m}.mm.yyyy "));
    host::TDBIniFile(f.connection()).WriteString(QStringLiteral("Errand"), QStringLiteral("ErrNumFmt"), QStringLiteral(" {d}/dd "));
    // A changed format takes effect at the next load.
    QCOMPARE(f.dm->GetDocNum(QDate(2024, 3, 15)), QStringLiteral("003/24"));
    f.dm->LoadOptions();
    QCOMPARE(f.dm->GetDocNum(QDate(2024, 3, 15)), QStringLiteral("03.03.2024"));
    QCOMPARE(f.dm->GetErrandNum(QStringLiteral("R"), QDate(2024, 3, 15)), QStringLiteral(" 1/15 "));
    f.dm->UnLoadOptions();
    host::TDBIniFile(f.connection()).WriteString(QStringLiteral("Document"), QStringLiteral("DocNumFmt"), QStringLiteral("yy/mm"));
    f.dm->LoadOptions();
    const qint64 before = f.connection().statementCount();
    QCOMPARE(f.dm->GetDocNum(QDate(2024, 3, 15)), QString());
    QCOMPARE(f.connection().statementCount(), before);
    f.dm->UnLoadOptions();
}

void TestSalesheetDM::loadAndUnloadOptions()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.dm->UnLoadOptions();
    f.dm->LoadOptions();
    QVERIFY(ItemConstraints.empty());
    QCOMPARE(f.dm->WarehouseID, 0);
    f.dm->UnLoadOptions();
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid, width, height, area) VALUES (10, 100, NULL, 0.5)"));
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid) VALUES (11)"));
    host::TDBIniFile(f.connection()).WriteInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), 7);
    f.dm->LoadOptions();
    QCOMPARE(f.dm->WarehouseID, 7);
    QCOMPARE(int(ItemConstraints.size()), 2);
    const TItemConstraint* c10 = ItemConstraints[size_t(f.dm->FindConstraintID(10))].get();
    QVERIFY(c10->HasMinWidth && !c10->HasMinHeight && c10->HasMinArea);
    QCOMPARE(c10->MinWidth, 100.0);
    QCOMPARE(c10->MinHeight, 0.0);
    QCOMPARE(c10->MinArea, 0.5);
    const TItemConstraint* c11 = ItemConstraints[size_t(f.dm->FindConstraintID(11))].get();
    QVERIFY(!c11->HasMinWidth && !c11->HasMinHeight && !c11->HasMinArea);
    QCOMPARE(f.dm->FindConstraintID(12), -1);
    f.dm->UnLoadOptions();
    QVERIFY(ItemConstraints.empty());
    QCOMPARE(f.dm->WarehouseID, 7);
}

void TestSalesheetDM::numberCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    // Stored: two sheets in 2024 (one in March), one errand "R" in 2024; the
    // stored sheet format counts per month.
    QTest::newRow("stored format") << QStringList{"--date", "2024-03-15"} << 0 << "002-03/24\n";
    QTest::newRow("other month") << QStringList{"--date", "2024-05-01"} << 0 << "001-05/24\n";
    QTest::newRow("format tried") << QStringList{"--date", "2024-03-15", "--format", "{g}{g}{g}/yy"} << 0 << "003/24\n";
    QTest::newRow("errand default format") << QStringList{"--errand", "--date", "2024-07-01"} << 0 << "002/24\n";
    // A format that gives no number is refused, not printed as an empty line.
    QTest::newRow("no counter token") << QStringList{"--date", "2024-03-15", "--format", "yy/mm"} << 1 << "";
    QTest::newRow("unknown token") << QStringList{"--format", "{x}"} << 1 << "";
    QTest::newRow("errand without counter token") << QStringList{"--errand", "--format", "R-yy"} << 1 << "";
    QTest::newRow("bad date") << QStringList{"--date", "15.03.2024"} << 2 << "";
    QTest::newRow("unknown option") << QStringList{"--now"} << 2 << "";
}

void TestSalesheetDM::numberCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    ModuleFixture f(QStringLiteral("sqlite"));
    f.addSheet(QStringLiteral("a"), QDate(2024, 3, 1));
    f.addSheet(QStringLiteral("b"), QDate(2024, 1, 9));
    f.connection().exec(QStringLiteral("INSERT INTO errand (erranddate, errandtype, number, status) VALUES ('2024-02-01', 'R', '001/24', 'p')"));
    host::TDBIniFile(f.connection()).WriteString(QStringLiteral("Document"), QStringLiteral("DocNumFmt"), QStringLiteral("{m}{m}{m}-mm/yy"));
    QString printed, errors;
    QTextStream o(&printed), e(&errors);
    QCOMPARE(runNumberCommand(args, o, e), code);
    o.flush();
    e.flush();
    QCOMPARE(printed, out);
    QCOMPARE(errors.isEmpty(), code == 0);
    if (code == 1)
        QVERIFY2(errors.contains(QStringLiteral("nema mesto za redni broj")), qPrintable(errors));
    QVERIFY(ItemConstraints.empty());
}

QTEST_MAIN(TestSalesheetDM)
#include "tst_salesheetdm.moc"
