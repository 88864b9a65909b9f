#include "console/PasswordHash.h"
#include "console/io/ImportPreviewDialog.h"
#include "console/io/RegisterColumns.h"
#include "console/io/RegisterFileActions.h"
#include "console/UserAccounts.h"
#include "console/pickers/PartnerPicker.h"
#include "console/pickers/ProductPicker.h"
#include "console/registers/CompanyForm.h"
#include "console/registers/ProductRegister.h"
#include "console/registers/RecordDialog.h"
#include "console/registers/RegisterWindow.h"
#include "console/registers/UserRegister.h"
#include "console/report/CompanyInfo.h"
#include "console/report/PaymentQr.h"
#include "db/Texts.h"
#include "host/HostTexts.h"
#include "module/SalesheetSnapin.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"
#include "support/WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace console;

namespace {

// Types text key by key, as a user would, letters with marks included.
void typeText(QWidget* widget, const QString& text)
{
    widget->setFocus();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

QLineEdit* lineEdit(RecordDialog& d, const QString& column)
{
    auto* e = qobject_cast<QLineEdit*>(d.editor(column));
    if (!e)
        qFatal("no line edit for %s", qPrintable(column));
    return e;
}

// The module's snap-in over the fixture's data module, and the context the
// registers see: user 1 (an administrator) signed in.
struct Registers {
    explicit Registers(const QString& backend) : module(backend)
    {
        module.connection().execute(QStringLiteral("INSERT INTO userright (userid, modulecode, operation) VALUES (1, 'HOST', 'admin')"));
        snapin = host::makeInterfaced<TSalesheetSnapin>(module.console.get());
        context.connection = &module.connection();
        context.userId = 1;
        const host::ComPtr<host::ISnapin> s = snapin;
        context.snapins = [s] { return std::vector<host::ComPtr<host::ISnapin>>{s}; };
    }
    ~Registers()
    {
        snapin = nullptr;
    }
    QVariant scalar(const QString& sql, const db::Params& params = {}) { return module.scalar(sql, params); }

    ModuleFixture module;
    host::ComPtr<TSalesheetSnapin> snapin;
    RegisterContext context;
};

// A form driven by the test: fill runs on the open form, then Enter is pressed
// in the editor the fill left the focus in.
RegisterWindow::DialogRunner typeAndEnter(std::function<void(RecordDialog&)> fill, int* result = nullptr)
{
    return [fill, result](RecordDialog& d) {
        d.show();
        fill(d);
        QWidget* focus = d.focusWidget() ? d.focusWidget() : &d;
        QTest::keyClick(focus, Qt::Key_Return);
        if (result)
            *result = d.result();
        return d.result();
    };
}

// Types the path into the file dialog's name field and presses Enter.
void chooseFile(QFileDialog* dialog, const QString& path)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

QAction* menuAction(RegisterWindow& w, const QString& name)
{
    for (QAction* a : w.menu()->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

} // namespace

class TestRegisters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void checks_data();
    void checks();

    void partnerFormWritesWhatIsTypedAndTheListFinds_data() { TestDatabase::addBackends(); }
    void partnerFormWritesWhatIsTypedAndTheListFinds();
    void partnerFormRefuses_data();
    void partnerFormRefuses();
    void unsavedChangesAreAskedAbout_data() { TestDatabase::addBackends(); }
    void unsavedChangesAreAskedAbout();
    void usedPartnerStaysButCanBeMadeInactive_data() { TestDatabase::addBackends(); }
    void usedPartnerStaysButCanBeMadeInactive();
    void productQuantityMultipliesAreaByDefaultAndSwitches_data() { TestDatabase::addBackends(); }
    void productQuantityMultipliesAreaByDefaultAndSwitches();
    void productCutFromSheets_data() { TestDatabase::addBackends(); }
    void productCutFromSheets();
    void usedProductStays_data() { TestDatabase::addBackends(); }
    void usedProductStays();
    void columnWidthsAreRemembered();
    void registerMenuImportsAndExportsShownRows_data() { TestDatabase::addBackends(); }
    void registerMenuImportsAndExportsShownRows();
    void usersOnlyForAdministrators_data() { TestDatabase::addBackends(); }
    void usersOnlyForAdministrators();
    void userPasswordAndRights_data() { TestDatabase::addBackends(); }
    void userPasswordAndRights();
    void companyDataAndLogo_data() { TestDatabase::addBackends(); }
    void companyDataAndLogo();
    void paymentQrScansBack();
};

void TestRegisters::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VindraTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_registers"));
    QSettings().clear();
    // Numbers as a Serbian clerk types them: a decimal comma.
    QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
}

void TestRegisters::cleanup()
{
    QSettings().clear();
}

void TestRegisters::checks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("good");
    QTest::newRow("pib") << "pib" << "101874553" << true;
    QTest::newRow("pib wrong control digit") << "pib" << "101874552" << false;
    QTest::newRow("pib too short") << "pib" << "10187455" << false;
    QTest::newRow("pib letters") << "pib" << "10187455x" << false;
    QTest::newRow("mb") << "mb" << "07123456" << true;
    QTest::newRow("mb too long") << "mb" << "071234567" << false;
    QTest::newRow("email") << "email" << "prodaja@staklo.rs" << true;
    QTest::newRow("email without domain") << "email" << "prodaja@" << false;
    QTest::newRow("account dashed") << "account" << "160-0000000123456-54" << true;
    QTest::newRow("account short middle") << "account" << "160-123456-54" << true;
    QTest::newRow("account short middle wrong") << "account" << "160-123457-54" << false;
    QTest::newRow("account 18 digits") << "account" << "160000000012345654" << true;
    QTest::newRow("account wrong control") << "account" << "160-0000000123456-55" << false;
    QTest::newRow("account letters") << "account" << "160-ABC-54" << false;
}

void TestRegisters::checks()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(bool, good);
    QString refusal;
    if (kind == QLatin1String("pib"))
        refusal = registers::checkPib(value);
    else if (kind == QLatin1String("mb"))
        refusal = registers::checkMb(value);
    else if (kind == QLatin1String("email"))
        refusal = registers::checkEmail(value);
    else
        refusal = registers::checkBankAccount(value);
    QCOMPARE(refusal.isEmpty(), good);
}

void TestRegisters::partnerFormWritesWhatIsTypedAndTheListFinds()
{
    QFETCH(QString, backend);
    Registers r(backend);
    MessageBoxRecorder boxes;
    RegisterWindow window(r.context, registers::partners());
    QCOMPARE(window.visibleRowCount(), 1);

    int result = -1;
    window.setDialogRunner(typeAndEnter(
        [](RecordDialog& d) {
            typeText(lineEdit(d, "name"), QStringLiteral("Dom i bašta Kovačević"));
            typeText(lineEdit(d, "city"), QStringLiteral("Zemun"));
            typeText(lineEdit(d, "code"), QStringLiteral("101874553"));
            typeText(lineEdit(d, "email"), QStringLiteral("kovacevic@domibasta.rs"));
            typeText(lineEdit(d, "phone"), QStringLiteral("011 222 333"));
        },
        &result));
    window.newAction()->trigger();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 2);
    QCOMPARE(r.scalar(QStringLiteral("SELECT city FROM partner WHERE code = '101874553'")).toString(), QStringLiteral("Zemun"));
    QCOMPARE(r.scalar(QStringLiteral("SELECT name FROM partner WHERE code = '101874553'")).toString(),
             QStringLiteral("Dom i bašta Kovačević"));
    QCOMPARE(r.scalar(QStringLiteral("SELECT active FROM partner WHERE code = '101874553'")).toInt(), 1);
    // The new record is the current one.
    QCOMPARE(window.currentId().value(), r.scalar(QStringLiteral("SELECT partnerid FROM partner WHERE code = '101874553'")).toLongLong());

    // Found without the marks, in any listed column.
    typeText(window.searchEdit(), QStringLiteral("kovacevic"));
    QCOMPARE(window.visibleRowCount(), 1);
    window.searchEdit()->clear();
    typeText(window.searchEdit(), QStringLiteral("novi sad"));
    QCOMPARE(window.visibleRowCount(), 1);
    QCOMPARE(window.view()->currentIndex().data().toString(), QStringLiteral("Staklorez d.o.o."));

    // Editing changes the row and nothing else.
    window.setDialogRunner(typeAndEnter([](RecordDialog& d) {
        QLineEdit* phone = lineEdit(d, "phone");
        phone->selectAll();
        typeText(phone, QStringLiteral("021 555 666"));
    }));
    window.editAction()->trigger();
    QCOMPARE(r.scalar(QStringLiteral("SELECT phone FROM partner WHERE partnerid = 1")).toString(), QStringLiteral("021 555 666"));
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 2);
}

void TestRegisters::partnerFormRefuses_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString longName(101, QLatin1Char('a'));
    for (const QString& b : TestDatabase::backends()) {
        QTest::addRow("%s: no name", qPrintable(b)) << b << "city" << "Niš" << db::texts::FieldRequired.arg(QStringLiteral("Naziv"));
        QTest::addRow("%s: name too long", qPrintable(b))
            << b << "name" << longName << db::texts::FieldTooLong.arg(QStringLiteral("Naziv")).arg(100);
        QTest::addRow("%s: bad pib", qPrintable(b)) << b << "code" << "123" << QStringLiteral("PIB ima tačno 9 cifara.");
        QTest::addRow("%s: pib taken", qPrintable(b))
            << b << "code" << "104563210"
            << QStringLiteral("Već postoji zapis sa vrednošću „104563210“ u polju „PIB“.");
    }
}

void TestRegisters::partnerFormRefuses()
{
    QFETCH(QString, backend);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Registers r(backend);
    r.module.connection().execute(QStringLiteral("UPDATE partner SET code = '104563210' WHERE partnerid = 1"));
    MessageBoxRecorder boxes;
    RegisterWindow window(r.context, registers::partners());
    int result = -1;
    QString left;
    bool focused = false;
    window.setDialogRunner([&](RecordDialog& d) {
        d.show();
        if (column != QLatin1String("name") && column != QLatin1String("city"))
            typeText(lineEdit(d, "name"), QStringLiteral("Novi partner"));
        typeText(lineEdit(d, column), typed);
        QTest::keyClick(lineEdit(d, column), Qt::Key_Return);
        result = d.result();
        left = lineEdit(d, column)->text();
        // The cursor waits in the field refused.
        focused = d.focusWidget() == d.editor(column == QLatin1String("city") ? QStringLiteral("name") : column);
        boxes.answer(QMessageBox::Discard);
        d.reject();
        return d.result();
    });
    window.newAction()->trigger();
    QVERIFY2(boxes.texts().value(0) == message, qPrintable(boxes.texts().join('|')));
    QVERIFY(result != QDialog::Accepted);
    QVERIFY(focused);
    // What was typed stays for correction, never cut.
    QCOMPARE(left, typed);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 1);
}

void TestRegisters::unsavedChangesAreAskedAbout()
{
    QFETCH(QString, backend);
    Registers r(backend);
    MessageBoxRecorder boxes;
    RegisterWindow window(r.context, registers::partners());
    bool stayedOpen = false;
    window.setDialogRunner([&](RecordDialog& d) {
        d.show();
        typeText(lineEdit(d, "city"), QStringLiteral(" 2"));
        // Esc with a change asks; Cancel keeps the form.
        boxes.answer(QMessageBox::Cancel);
        QTest::keyClick(lineEdit(d, "city"), Qt::Key_Escape);
        stayedOpen = d.isVisible() && d.result() == 0;
        // Closing asks again; Save writes.
        boxes.answer(QMessageBox::Save);
        d.close();
        return d.result();
    });
    window.editAction()->trigger();
    QVERIFY(stayedOpen);
    QVERIFY2(boxes.count() == 2, qPrintable(boxes.texts().join('|')));
    QCOMPARE(boxes.texts(), QStringList({QStringLiteral("Sačuvati izmene?"), QStringLiteral("Sačuvati izmene?")}));
    QCOMPARE(r.scalar(QStringLiteral("SELECT city FROM partner WHERE partnerid = 1")).toString(), QStringLiteral("Novi Sad 2"));

    // Without a change Esc closes without a question.
    boxes.clear();
    window.setDialogRunner([&](RecordDialog& d) {
        d.show();
        QTest::keyClick(lineEdit(d, "city"), Qt::Key_Escape);
        return d.result();
    });
    window.editAction()->trigger();
    QCOMPARE(boxes.count(), 0);
}

void TestRegisters::usedPartnerStaysButCanBeMadeInactive()
{
    QFETCH(QString, backend);
    Registers r(backend);
    r.module.addSheet(QStringLiteral("12/26"), QDate(2026, 3, 5));
    r.module.addSheet(QStringLiteral("13/26"), QDate(2026, 3, 6));
    MessageBoxRecorder boxes;
    RegisterWindow window(r.context, registers::partners());
    QVERIFY(window.selectId(1));

    boxes.answer(QMessageBox::Ok);
    window.deleteAction()->trigger();
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.shown()[1].kind, host::MessageKind::Error);
    QVERIFY2(boxes.texts()[1].contains(QStringLiteral("Zaključnice: 12/26, 13/26")), qPrintable(boxes.texts()[1]));
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 1);

    window.activeAction()->trigger();
    QCOMPARE(r.scalar(QStringLiteral("SELECT active FROM partner WHERE partnerid = 1")).toInt(), 0);
    QVERIFY(!window.activeAction()->isChecked());
    {
        const auto picker = PartnerPicker::create(r.module.connection());
        QCOMPARE(picker->visibleRowCount(), 0);
    }
    window.activeAction()->trigger();
    QCOMPARE(r.scalar(QStringLiteral("SELECT active FROM partner WHERE partnerid = 1")).toInt(), 1);
    {
        const auto picker = PartnerPicker::create(r.module.connection());
        QCOMPARE(picker->visibleRowCount(), 1);
    }

    // A partner on no sheet goes.
    r.module.connection().execute(QStringLiteral("INSERT INTO partner (name) VALUES ('Privremeni kupac')"));
    window.reload();
    typeText(window.searchEdit(), QStringLiteral("privremeni"));
    QCOMPARE(window.visibleRowCount(), 1);
    boxes.clear();
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(window.view(), Qt::Key_Delete);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Obrisati „Privremeni kupac“?")});
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 1);
    QCOMPARE(window.visibleRowCount(), 0);
}

void TestRegisters::productQuantityMultipliesAreaByDefaultAndSwitches()
{
    QFETCH(QString, backend);
    Registers r(backend);
    MessageBoxRecorder boxes;
    ProductRegister window(r.context);
    bool checkedByDefault = false;
    window.setDialogRunner(typeAndEnter([&](RecordDialog& d) {
        checkedByDefault = d.findChild<QCheckBox*>(QStringLiteral("constraintCheck"))->isChecked();
        typeText(lineEdit(d, "name"), QStringLiteral("Komarnik rolo"));
        typeText(lineEdit(d, "unit"), QStringLiteral("m2"));
        typeText(lineEdit(d, "price"), QStringLiteral("1234,5"));
        typeText(lineEdit(d, "tax"), QStringLiteral("20"));
    }));
    window.newAction()->trigger();
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(checkedByDefault);
    const qint64 id = r.scalar(QStringLiteral("SELECT productid FROM product WHERE name = 'Komarnik rolo'")).toLongLong();
    QVERIFY(id > 0);
    QCOMPARE(r.scalar(QStringLiteral("SELECT price FROM product WHERE productid = :id"), {{"id", id}}).toDouble(), 1234.5);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemconstraint WHERE productid = :id"), {{"id", id}}).toInt(), 1);

    // The form shows the price in the user's locale and the switch as stored.
    QString shownPrice;
    window.setDialogRunner(typeAndEnter([&](RecordDialog& d) {
        shownPrice = lineEdit(d, "price")->text();
        auto* check = d.findChild<QCheckBox*>(QStringLiteral("constraintCheck"));
        QVERIFY(check->isChecked());
        check->click();
        lineEdit(d, "name")->setFocus();
    }));
    r.module.connection().execute(QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula) VALUES (:p, 11, '{KOLICINA}')"),
                                  {{"p", id}});
    // Switching off takes the materials along, once the user agrees.
    boxes.answer(QMessageBox::Ok);
    QVERIFY(window.selectId(id));
    window.editAction()->trigger();
    QCOMPARE(shownPrice, QStringLiteral("1234,50"));
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.texts()[0].contains(QStringLiteral("materijale (1)")));
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemconstraint WHERE productid = :id"), {{"id", id}}).toInt(), 0);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial WHERE parentid = :id"), {{"id", id}}).toInt(), 0);

    // An over-long price text is no number: refused, nothing written.
    boxes.clear();
    window.setDialogRunner([&](RecordDialog& d) {
        d.show();
        QLineEdit* price = lineEdit(d, "price");
        price->selectAll();
        typeText(price, QStringLiteral("12,3,4"));
        QTest::keyClick(price, Qt::Key_Return);
        boxes.answer(QMessageBox::Discard);
        d.reject();
        return d.result();
    });
    window.editAction()->trigger();
    QCOMPARE(boxes.texts().value(0), QStringLiteral("„12,3,4“ nije ispravna vrednost polja „Cena po m²“."));
    QCOMPARE(r.scalar(QStringLiteral("SELECT price FROM product WHERE productid = :id"), {{"id", id}}).toDouble(), 1234.5);
}

void TestRegisters::productCutFromSheets()
{
    QFETCH(QString, backend);
    Registers r(backend);
    MessageBoxRecorder boxes;
    ProductRegister window(r.context);
    QString before, after, title;
    bool settingsOffAtFirst = false;
    // The stock page of a new product: it starts not cut from sheets; a sheet
    // of the common size is added and saved.
    WhenModal<> stockPage([&](QDialog* d) {
        title = d->windowTitle();
        auto* cut = d->findChild<QCheckBox*>(QStringLiteral("CutCheck"));
        auto* settings = d->findChild<QWidget*>(QStringLiteral("SettingsBox"));
        auto* addSheet = d->findChild<QPushButton*>(QStringLiteral("AddSheetBtn"));
        auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("Buttons"));
        if (!cut || !settings || !addSheet || !buttons)
            return;
        settingsOffAtFirst = !cut->isChecked() && !settings->isEnabled();
        cut->click();
        addSheet->click();
        buttons->button(QDialogButtonBox::Ok)->click();
    }, ModalWatch::Later);
    window.setDialogRunner(typeAndEnter([&](RecordDialog& d) {
        typeText(lineEdit(d, "name"), QStringLiteral("Float 6 mm"));
        typeText(lineEdit(d, "price"), QStringLiteral("2500"));
        typeText(lineEdit(d, "tax"), QStringLiteral("20"));
        auto* summary = d.findChild<QLabel*>(QStringLiteral("cuttingSummary"));
        auto* button = d.findChild<QPushButton*>(QStringLiteral("cuttingButton"));
        QVERIFY(summary && button);
        before = summary->text();
        stockPage.start(&d);
        QTest::mouseClick(button, Qt::LeftButton);
        after = summary->text();
        lineEdit(d, "name")->setFocus();
    }));
    window.newAction()->trigger();
    QCOMPARE(boxes.texts().join(QLatin1Char('\n')), QString());
    QCOMPARE(stockPage.seenClass(), QStringLiteral("CuttingStockDialog"));
    QCOMPARE(title, QStringLiteral("Zaliha i sečenje – Float 6 mm"));
    QVERIFY(settingsOffAtFirst);
    QCOMPARE(before, QStringLiteral("Ne seče se iz tabli."));
    QCOMPARE(after, QStringLiteral("Table: 3210 x 2250 (neograničeno); ostataka: 0; rub 20 mm, 3 faze, komadi se okreću"));
    // The product was saved before its stock page opened, once.
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM product WHERE name = 'Float 6 mm'")).toInt(), 1);
    const qint64 id = r.scalar(QStringLiteral("SELECT productid FROM product WHERE name = 'Float 6 mm'")).toLongLong();
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM cuttingsettings WHERE productid = :id"), {{"id", id}}).toInt(), 1);
    QCOMPARE(r.scalar(QStringLiteral("SELECT width FROM cuttingstock WHERE productid = :id"), {{"id", id}}).toInt(), 3210);
    QVERIFY(r.scalar(QStringLiteral("SELECT quantity FROM cuttingstock WHERE productid = :id"), {{"id", id}}).isNull());
}

void TestRegisters::usedProductStays()
{
    QFETCH(QString, backend);
    Registers r(backend);
    const qint32 sheet = r.module.addSheet(QStringLiteral("7/26"), QDate(2026, 1, 7));
    r.module.addItem(sheet, 100, 100, 1, 10, 20);
    r.module.connection().execute(QStringLiteral("INSERT INTO salesheetitemconstraint (productid) VALUES (12)"));
    r.module.connection().execute(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (12, 'Roletna', 30, 20)"));
    r.module.connection().execute(QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula) VALUES (12, 11, '2')"));
    r.module.connection().execute(QStringLiteral("INSERT INTO cuttingsettings (productid) VALUES (12)"));
    r.module.connection().execute(QStringLiteral("INSERT INTO cuttingstock (productid, width, height) VALUES (12, 3000, 2000)"));
    MessageBoxRecorder boxes;
    ProductRegister window(r.context);

    const QVector<std::pair<qint64, QString>> used = {{10, QStringLiteral("Zaključnice: 7/26")},
                                                      {11, QStringLiteral("Materijal proizvoda: Roletna")}};
    for (const auto& [id, where] : used) {
        boxes.clear();
        boxes.answer(QMessageBox::Ok);
        QVERIFY(window.selectId(id));
        window.deleteAction()->trigger();
        QCOMPARE(boxes.count(), 2);
        QVERIFY2(boxes.texts()[1].contains(where), qPrintable(boxes.texts()[1]));
    }
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM product")).toInt(), 3);

    // A product on nothing goes, with its constraint row and its materials.
    boxes.clear();
    boxes.answer(QMessageBox::Ok);
    QVERIFY(window.selectId(12));
    window.deleteAction()->trigger();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM product WHERE productid = 12")).toInt(), 0);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemconstraint WHERE productid = 12")).toInt(), 0);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial WHERE parentid = 12")).toInt(), 0);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM cuttingsettings WHERE productid = 12")).toInt(), 0);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM cuttingstock WHERE productid = 12")).toInt(), 0);

    // Inactive, it leaves the product picker.
    QVERIFY(window.selectId(11));
    window.activeAction()->trigger();
    const auto picker = ProductPicker::create(r.module.connection());
    QCOMPARE(picker->visibleRowCount(), 1);
}

void TestRegisters::columnWidthsAreRemembered()
{
    Registers r(QStringLiteral("sqlite"));
    {
        RegisterWindow window(r.context, registers::warehouses());
        window.view()->horizontalHeader()->resizeSection(1, 333);
    }
    RegisterWindow again(r.context, registers::warehouses());
    QCOMPARE(again.view()->horizontalHeader()->sectionSize(1), 333);
}

void TestRegisters::registerMenuImportsAndExportsShownRows()
{
    QFETCH(QString, backend);
    Registers r(backend);
    r.module.connection().execute(
        QStringLiteral("INSERT INTO partner (name, city, code) VALUES ('Ogledala Čačak', 'Čačak', '101200002'), "
                       "('Ramovi Niš', 'Niš', '102200003'), ('Staklo i ogledala', 'Šabac', '')"));
    RegisterWindow w(r.context, registers::partners());
    RegisterFileActions::addToRegister(w, RegisterTable::partners());
    QAction* importAction = menuAction(w, QStringLiteral("importAction"));
    QAction* exportAction = menuAction(w, QStringLiteral("exportAction"));
    QVERIFY(importAction && exportAction);
    // Above the closing entry, which stays last.
    QCOMPARE(w.menu()->actions().back()->text(), QStringLiteral("&Zatvori"));

    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("partneri.csv"));
    w.searchEdit()->setText(QStringLiteral("ogledala"));
    QCOMPARE(w.visibleRowCount(), 2);
    MessageBoxRecorder boxes;
    {
        WhenModal<QFileDialog> saveAs([&](QFileDialog* d) { chooseFile(d, exported); });
        exportAction->trigger();
        QVERIFY(saveAs.seen());
    }
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("Ogledala Čačak")) && text.contains(QStringLiteral("Staklo i ogledala")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Ramovi")) && !text.contains(QStringLiteral("Staklorez")), qPrintable(text));

    w.searchEdit()->setText(QStringLiteral("nema takvog"));
    exportAction->trigger();
    QCOMPARE(boxes.texts().back(), QStringLiteral("Pretraga ne prikazuje nijedan zapis, pa nema šta da se izveze."));

    const QString incoming = dir.filePath(QStringLiteral("novi.csv"));
    QFile in(incoming);
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write(QStringLiteral("Naziv;PIB;Mesto\nRoletne Đurić;777000001;Subotica\n").toUtf8());
    in.close();
    w.searchEdit()->setText(QStringLiteral("Đurić"));
    QCOMPARE(w.visibleRowCount(), 0);
    WhenModal<QFileDialog> open([&](QFileDialog* d) { chooseFile(d, incoming); });
    WhenModal<ImportPreviewDialog> preview([](ImportPreviewDialog* p) {
        p->findChild<QPushButton*>(QStringLiteral("importButton"))->click();
    });
    importAction->trigger();
    QVERIFY(open.seen() && preview.seen());
    QCOMPARE(r.scalar(QStringLiteral("SELECT city FROM partner WHERE code = '777000001'")).toString(), QStringLiteral("Subotica"));
    // The list is read again: the search finds the new partner without a refresh.
    QCOMPARE(w.visibleRowCount(), 1);
}

void TestRegisters::usersOnlyForAdministrators()
{
    QFETCH(QString, backend);
    Registers r(backend);
    QVERIFY(UserRegister::mayManage(r.context));
    r.module.connection().execute(QStringLiteral("INSERT INTO user (userid, username, firstname) VALUES (2, 'pera', 'Pera')"));
    RegisterContext clerk = r.context;
    clerk.userId = 2;
    QVERIFY(!UserRegister::mayManage(clerk));

    // A window opened while the user still was one refuses once the right is gone.
    MessageBoxRecorder boxes;
    UserRegister window(clerk);
    window.setDialogRunner(typeAndEnter([](RecordDialog& d) { typeText(lineEdit(d, "username"), QStringLiteral("mika")); }));
    QVERIFY(window.selectId(2));
    boxes.answer(QMessageBox::Discard);
    window.editAction()->trigger();
    QCOMPARE(boxes.texts().value(0), host::_CMN_NO_PRIVILEGE);
    QCOMPARE(r.scalar(QStringLiteral("SELECT username FROM user WHERE userid = 2")).toString(), QStringLiteral("pera"));
}

void TestRegisters::userPasswordAndRights()
{
    QFETCH(QString, backend);
    Registers r(backend);
    MessageBoxRecorder boxes;
    UserRegister window(r.context);

    struct Attempt {
        QString password, repeat, message;
    };
    const QVector<Attempt> refused = {{QStringLiteral("kratka"), QStringLiteral("kratka"),
                                       QStringLiteral("Lozinka mora imati najmanje 8 znakova.")},
                                      {QStringLiteral("dugačka lozinka"), QStringLiteral("dugacka lozinka"),
                                       QStringLiteral("Lozinke se ne slažu.")}};
    for (const Attempt& a : refused) {
        boxes.clear();
        window.setDialogRunner([&](RecordDialog& d) {
            d.show();
            typeText(lineEdit(d, "username"), QStringLiteral("ana"));
            typeText(lineEdit(d, "firstname"), QStringLiteral("Ana"));
            typeText(d.findChild<QLineEdit*>(QStringLiteral("passwordEdit")), a.password);
            typeText(d.findChild<QLineEdit*>(QStringLiteral("repeatEdit")), a.repeat);
            QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("repeatEdit")), Qt::Key_Return);
            boxes.answer(QMessageBox::Discard);
            d.reject();
            return d.result();
        });
        window.newAction()->trigger();
        QCOMPARE(boxes.texts().value(0), a.message);
        QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM user WHERE username = 'ana'")).toInt(), 0);
    }

    boxes.clear();
    window.setDialogRunner(typeAndEnter([](RecordDialog& d) {
        QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->echoMode(), QLineEdit::Password);
        typeText(lineEdit(d, "username"), QStringLiteral("ana"));
        typeText(lineEdit(d, "firstname"), QStringLiteral("Ana"));
        typeText(lineEdit(d, "lastname"), QStringLiteral("Petrović"));
        d.findChild<QCheckBox*>(QStringLiteral("SH:register"))->click();
        typeText(d.findChild<QLineEdit*>(QStringLiteral("passwordEdit")), QStringLiteral("dugačka lozinka"));
        typeText(d.findChild<QLineEdit*>(QStringLiteral("repeatEdit")), QStringLiteral("dugačka lozinka"));
    }));
    window.newAction()->trigger();
    QCOMPARE(boxes.texts(), QStringList());
    UserAccounts accounts(r.module.connection());
    const auto ana = accounts.authenticate(QStringLiteral("ana"), QStringLiteral("dugačka lozinka").toUtf8());
    QVERIFY(ana.has_value());
    QCOMPARE(ana->lastName, QStringLiteral("Petrović"));
    QCOMPARE(accounts.rights(ana->id), (QVector<UserRight>{{QStringLiteral("SH"), QStringLiteral("register")}}));
    QVERIFY(r.scalar(QStringLiteral("SELECT passwordhash FROM user WHERE username = 'ana'")).toString().startsWith(QLatin1String("$argon2id$")));

    // Made inactive, the account signs in no more.
    QVERIFY(window.selectId(ana->id));
    window.activeAction()->trigger();
    QVERIFY(!accounts.authenticate(QStringLiteral("ana"), QStringLiteral("dugačka lozinka").toUtf8()));

    // The only administrator keeps the right, and their own account.
    boxes.clear();
    QVERIFY(window.selectId(1));
    window.setDialogRunner([&](RecordDialog& d) {
        d.show();
        d.findChild<QCheckBox*>(QStringLiteral("HOST:admin"))->click();
        QTest::keyClick(lineEdit(d, "firstname"), Qt::Key_Return);
        boxes.answer(QMessageBox::Discard);
        d.reject();
        return d.result();
    });
    window.editAction()->trigger();
    QCOMPARE(boxes.count(), 2);
    QVERIFY2(boxes.texts()[0].contains(QStringLiteral("jedini administrator")), qPrintable(boxes.texts()[0]));
    QVERIFY(accounts.isAdministrator(1));
    boxes.clear();
    window.activeAction()->trigger();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Sopstveni nalog ne možete isključiti.")});
    QCOMPARE(r.scalar(QStringLiteral("SELECT active FROM user WHERE userid = 1")).toInt(), 1);
}

void TestRegisters::companyDataAndLogo()
{
    QFETCH(QString, backend);
    Registers r(backend);
    db::Connection& c = r.module.connection();
    QVERIFY(CompanyForm::shouldOffer(c));
    QVERIFY(CompanyInfo::load(&c).name.isEmpty());

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(png));
    const QString notImage = dir.filePath(QStringLiteral("logo.txt"));
    {
        QFile f(notImage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QStringList chosen{notImage, png};
    const auto previous = CompanyForm::setFileChooser([&chosen](QWidget*) { return chosen.takeFirst(); });
    const auto restore = qScopeGuard([&] { CompanyForm::setFileChooser(previous); });

    MessageBoxRecorder boxes;
    RegisterStore store(c, CompanyForm::spec());
    {
        const auto form = CompanyForm::create(store);
        form->show();
        typeText(lineEdit(*form, "name"), QStringLiteral("Staklo Vindra d.o.o."));
        typeText(lineEdit(*form, "city"), QStringLiteral("Čačak"));
        typeText(lineEdit(*form, "pib"), QStringLiteral("108965232"));
        typeText(lineEdit(*form, "bankaccount"), QStringLiteral("160-0000000123456-55"));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("chooseLogoButton")), Qt::LeftButton);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("chooseLogoButton")), Qt::LeftButton);
        QTest::keyClick(lineEdit(*form, "bankaccount"), Qt::Key_Return);
        QCOMPARE(boxes.count(), 2);
        QVERIFY2(boxes.texts()[0].contains(QStringLiteral("nije slika")), qPrintable(boxes.texts()[0]));
        QCOMPARE(boxes.texts()[1], QStringLiteral("Tekući račun „160-0000000123456-55“ nije ispravan (kontrolni broj)."));
        QLineEdit* account = lineEdit(*form, "bankaccount");
        account->selectAll();
        typeText(account, QStringLiteral("160-0000000123456-54"));
        QTest::keyClick(account, Qt::Key_Return);
        QCOMPARE(form->result(), int(QDialog::Accepted));
    }
    QCOMPARE(boxes.count(), 2);
    QVERIFY(!CompanyForm::shouldOffer(c));
    const CompanyInfo info = CompanyInfo::load(&c);
    QCOMPARE(info.name, QStringLiteral("Staklo Vindra d.o.o."));
    QCOMPARE(info.city, QStringLiteral("Čačak"));
    QCOMPARE(info.taxNumber, QStringLiteral("108965232"));
    QCOMPARE(info.bankAccount, QStringLiteral("160-0000000123456-54"));
    QCOMPARE(QImage::fromData(info.logo).size(), QSize(120, 40));

    // Offered once: a database whose form was closed unsaved is not asked again.
    c.execute(QStringLiteral("DELETE FROM company"));
    QVERIFY(CompanyForm::shouldOffer(c));
    CompanyForm::markOffered(c);
    QVERIFY(!CompanyForm::shouldOffer(c));
}

void TestRegisters::paymentQrScansBack()
{
    CompanyInfo company;
    company.name = QStringLiteral("Staklo Vindra d.o.o.");
    company.address = QStringLiteral("Bulevar 1");
    company.zip = QStringLiteral("32000");
    company.city = QStringLiteral("Čačak");
    company.bankAccount = QStringLiteral("160-123456-54");
    const QString payload = PaymentQr::payload(company, 1234.5, QStringLiteral("12/24"));
    QCOMPARE(payload, QStringLiteral("K:PR|V:01|C:1|R:160000000012345654|N:Staklo Vindra d.o.o.\nBulevar 1, 32000 Čačak|"
                                     "I:RSD1234,50|SF:221|S:Zaključnica 12/24|RO:0012-24"));

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(PaymentQr::image(payload).save(png));
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    QVERIFY2(!zbarimg.isEmpty(), "zbarimg (Debian's zbar-tools) is needed to read the code back");
    QProcess zbar;
    // The bytes as they are: the code says C:1 (UTF-8) itself, where zbar would guess a charset.
    zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png});
    QVERIFY(zbar.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), payload);

    // Nothing to pay, or no account to pay to: no code.
    QVERIFY(PaymentQr::payload(company, 0, QStringLiteral("12/24")).isEmpty());
    company.bankAccount = QStringLiteral("160-123456-55");
    QVERIFY(PaymentQr::payload(company, 10, QStringLiteral("12/24")).isEmpty());
    company.bankAccount.clear();
    QVERIFY(PaymentQr::block(company, QStringLiteral("10,00"), QStringLiteral("12/24")) == nullptr);
}

QTEST_MAIN(TestRegisters)
#include "tst_registers.moc"
