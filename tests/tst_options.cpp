/*
 * Drives the two settings dialogs through their widgets and then checks the settings table with
 * plain SQL. Each test builds a fixture for the database backend named in its data row, usually
 * seeds a setting through TDBIniFile, and opens a dialog. The dialogs take no arguments, so they
 * have to find their data through what the fixture has set up. The fixture therefore comes before
 * the dialog in each test, and as the earlier local it is also destroyed after it.
 */
#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "host/TDBIniFile.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"
#include "ui/SalesheetColorPresetUnit.h"
#include "ui/SalesheetOptionsUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The module options (the warehouse) and the colour presets, through their
// dialogs; what is stored is read back with the test's own queries.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void warehouseShownOnOpening_data();
    void warehouseShownOnOpening();
    // Qt Test runs a slot ending in _data before the test of the same name, then runs that test
    // once for each row added. The tests fetch a column called backend, so addBackends() has to
    // supply it.
    void choosingStoresAtOnce_data() { TestDatabase::addBackends(); }
    void choosingStoresAtOnce();
    void cancelledPickerChangesNothing_data() { TestDatabase::addBackends(); }
    void cancelledPickerChangesNothing();
    void noWarehouseService_data() { TestDatabase::addBackends(); }
    void noWarehouseService();

    void colorsStoredAndReadBack_data();
    void colorsStoredAndReadBack();
    void colorsCancelStoresNothing_data() { TestDatabase::addBackends(); }
    void colorsCancelStoresNothing();
    void colorsWithoutConnection_data() { TestDatabase::addBackends(); }
    void colorsWithoutConnection();
};

namespace {

// Gives the stored value as it stands in the table, so comparisons cover separators and quotes
// too. The tests count on an invalid QVariant when the setting has no row, which is not the same
// as a row holding an empty string.
QVariant storedSetting(ModuleFixture& f, const QString& key)
{
    return f.scalar(QStringLiteral("SELECT value FROM settings WHERE section = 'Salesheet' AND ident = :k"),
                    {{QStringLiteral("k"), key}});
}

// Ids are given explicitly because the tests put the same numbers in the Warehouse setting and
// expect the form to turn them into names.
void addWarehouse(ModuleFixture& f, qint32 id, const QString& name)
{
    f.connection().exec(QStringLiteral("INSERT INTO warehouse (warehouseid, name) VALUES (:id, :n)"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
}

QStringList memoLines(const TSalesheetColorDlg& dialog)
{
    // Splitting an empty string would give a list with one empty entry, so an empty memo is mapped
    // to an empty list by hand.
    const QString text = dialog.ItemMemo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

void TestOptions::warehouseShownOnOpening_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<QString>("expectedName");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: no setting", qPrintable(backend)) << backend << QVariant() << 0 << QString();
        QTest::addRow("%s: existing warehouse", qPrintable(backend)) << backend << QVariant(2) << 2 << QStringLiteral("Magacin Novi Sad");
        // No warehouse has id 9: the form must keep the stored id and leave only the name empty,
        // not fall back to 0.
        QTest::addRow("%s: warehouse that is gone", qPrintable(backend)) << backend << QVariant(9) << 9 << QString();
    }
}

void TestOptions::warehouseShownOnOpening()
{
    QFETCH(QString, backend);
    QFETCH(QVariant, stored);
    QFETCH(int, expectedId);
    QFETCH(QString, expectedName);
    ModuleFixture f(backend);
    addWarehouse(f, 1, QStringLiteral("Centralni magacin"));
    addWarehouse(f, 2, QStringLiteral("Magacin Novi Sad"));
    if (stored.isValid())
        host::TDBIniFile(f.connection()).WriteInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), stored.toInt());
    // An id that no row expects. The "no setting" row wants 0, so it passes only if opening the
    // form really assigns WarehouseID instead of leaving it alone.
    f.dm->WarehouseID = 5;

    TOptionsForm form;
    QCOMPARE(f.dm->WarehouseID, expectedId);
    QCOMPARE(form.WarehouseEdit->text(), expectedName);
    QVERIFY(form.WarehouseEdit->isReadOnly());
    QCOMPARE(form.WarehouseEdit->focusPolicy(), Qt::NoFocus);
    // Opening writes nothing: a missing setting stays missing, a stale one stays.
    QCOMPARE(storedSetting(f, QStringLiteral("Warehouse")), stored.isValid() ? QVariant(stored.toString()) : QVariant());
}

void TestOptions::choosingStoresAtOnce()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    addWarehouse(f, 1, QStringLiteral("Centralni magacin"));
    addWarehouse(f, 2, QStringLiteral("Magacin Novi Sad"));
    host::TDBIniFile(f.connection()).WriteInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), 1);
    // The answer has to be in place before the button is clicked, because mouseClick() returns
    // only after the click is handled and the results are checked right after it.
    f.console->pickWarehouse({2, QStringLiteral("Magacin Novi Sad")});
    {
        TOptionsForm form;
        QCOMPARE(form.WarehouseEdit->text(), QStringLiteral("Centralni magacin"));
        QTest::mouseClick(form.WHSelectButton, Qt::LeftButton);
        QCOMPARE(f.console->warehousePicks(), 1);
        QCOMPARE(form.WarehouseEdit->text(), QStringLiteral("Magacin Novi Sad"));
        QCOMPARE(f.dm->WarehouseID, 2);
        // Stored before the dialog is closed.
        QCOMPARE(storedSetting(f, QStringLiteral("Warehouse")).toInt(), 2);
        form.show();
        QTest::mouseClick(form.CloseButton, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    // Clearing the id in memory means the 2 expected below can only come from the stored setting,
    // not from what the first form left behind.
    f.dm->WarehouseID = 0;
    TOptionsForm reopened;
    QCOMPARE(reopened.WarehouseEdit->text(), QStringLiteral("Magacin Novi Sad"));
    QCOMPARE(f.dm->WarehouseID, 2);
}

void TestOptions::cancelledPickerChangesNothing()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    addWarehouse(f, 1, QStringLiteral("Centralni magacin"));
    host::TDBIniFile(f.connection()).WriteInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), 1);
    f.console->cancelWarehouse();
    // Has to exist before the click, so that a message shown on cancelling would be counted.
    MessageBoxRecorder boxes;

    TOptionsForm form;
    QTest::mouseClick(form.WHSelectButton, Qt::LeftButton);
    QCOMPARE(f.console->warehousePicks(), 1);
    QCOMPARE(form.WarehouseEdit->text(), QStringLiteral("Centralni magacin"));
    QCOMPARE(f.dm->WarehouseID, 1);
    QCOMPARE(storedSetting(f, QStringLiteral("Warehouse")).toInt(), 1);
    QCOMPARE(boxes.count(), 0);
}

void TestOptions::noWarehouseService()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.console->removeService(host::IID_IWarehouseService);
    // An answer is prepared although the service is gone, so a count of 0 picks below shows that
    // the picker was not reached, not that it had nothing to return.
    f.console->pickWarehouse({1, QStringLiteral("Centralni magacin")});
    MessageBoxRecorder boxes;

    TOptionsForm form;
    QTest::mouseClick(form.WHSelectButton, Qt::LeftButton);
    // Exactly one message is expected: the "no module" text with the product module's name put in
    // its placeholder. A second message would make the lists differ.
    QCOMPARE(boxes.texts(), QStringList{host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME)});
    QCOMPARE(boxes.shown().first().kind, host::MessageKind::Error);
    QCOMPARE(f.console->warehousePicks(), 0);
    QCOMPARE(form.WarehouseEdit->text(), QString());
    QCOMPARE(storedSetting(f, QStringLiteral("Warehouse")), QVariant());
}

void TestOptions::colorsStoredAndReadBack_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("reopened");
    for (const QString& backend : TestDatabase::backends()) {
        // Keeps the UTF-8 bytes alive for the whole pass of the loop; a pointer taken from the
        // temporary directly would dangle after this statement.
        const QByteArray name = backend.toUtf8();
        const char* b = name.constData();
        // Lines holding only spaces or a tab count as blank and are dropped; the two left are
        // joined with a semicolon.
        QTest::addRow("%s: blank lines removed", b)
            << backend << QStringLiteral("bela\n\n   \nsiva\n\t\n") << QStringLiteral("bela;siva")
            << QStringList{QStringLiteral("bela"), QStringLiteral("siva")};
        QTest::addRow("%s: name with a space", b)
            << backend << QStringLiteral("crna mat\nbraon") << QStringLiteral("\"crna mat\";braon")
            << QStringList{QStringLiteral("crna mat"), QStringLiteral("braon")};
        // Only wholly blank lines go. Outer spaces of a line with text are part of the name, and
        // quotes keep them in storage.
        QTest::addRow("%s: line keeps its own spaces", b)
            << backend << QStringLiteral(" zlatna ") << QStringLiteral("\" zlatna \"") << QStringList{QStringLiteral(" zlatna ")};
        QTest::addRow("%s: empty memo", b) << backend << QString() << QString() << QStringList();
        QTest::addRow("%s: only blank lines", b) << backend << QStringLiteral("  \n\n") << QString() << QStringList();
        // Without quotes this one name would be read back as two, "RAL 9016" and "mat".
        QTest::addRow("%s: semicolon inside", b)
            << backend << QStringLiteral("RAL 9016;mat\nplava") << QStringLiteral("\"RAL 9016;mat\";plava")
            << QStringList{QStringLiteral("RAL 9016;mat"), QStringLiteral("plava")};
        // A quote within a name is doubled and the whole is quoted again: "hrast" with its own
        // quotes is stored with three quotes on each side, one outer and two for the inner one.
        QTest::addRow("%s: quote inside", b)
            << backend << QStringLiteral("\"hrast\"") << QStringLiteral("\"\"\"hrast\"\"\"") << QStringList{QStringLiteral("\"hrast\"")};
    }
}

void TestOptions::colorsStoredAndReadBack()
{
    QFETCH(QString, backend);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, reopened);
    ModuleFixture f(backend);
    // An earlier value shows that OK replaces what was there. For the rows that end up empty it
    // also shows that the old colour is really cleared.
    host::TDBIniFile(f.connection()).WriteString(QStringLiteral("Salesheet"), QStringLiteral("ColorPreset"), QStringLiteral("stara"));
    {
        TSalesheetColorDlg dialog;
        QCOMPARE(memoLines(dialog), QStringList{QStringLiteral("stara")});
        dialog.show();
        dialog.ItemMemo->setPlainText(typed);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(storedSetting(f, QStringLiteral("ColorPreset")).toString(), stored);
    // The comparison above treats null and empty strings as equal. This one requires that clearing
    // the memo leaves a row with an empty string, not a missing setting.
    QVERIFY(!storedSetting(f, QStringLiteral("ColorPreset")).isNull());
    TSalesheetColorDlg again;
    QCOMPARE(memoLines(again), reopened);
}

void TestOptions::colorsCancelStoresNothing()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    // The seed includes a quoted name, so the final check would also notice if cancelling wrote
    // the list back in another form.
    host::TDBIniFile(f.connection()).WriteString(QStringLiteral("Salesheet"), QStringLiteral("ColorPreset"), QStringLiteral("bela;\"crna mat\""));
    TSalesheetColorDlg dialog;
    QCOMPARE(memoLines(dialog), (QStringList{QStringLiteral("bela"), QStringLiteral("crna mat")}));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.ItemMemo->setPlainText(QStringLiteral("zelena"));
    // Sent to the dialog itself rather than the memo, since QDialog turns Escape into a rejection.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(storedSetting(f, QStringLiteral("ColorPreset")).toString(), QStringLiteral("bela;\"crna mat\""));
}

void TestOptions::colorsWithoutConnection()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    host::TDBIniFile(f.connection()).WriteString(QStringLiteral("Salesheet"), QStringLiteral("ColorPreset"), QStringLiteral("bela"));
    // Only the data module loses its connection. The setting "bela" stays in the database, so an
    // empty memo below means that the dialog did not read it.
    f.dm->SetZConnection(nullptr);
    TSalesheetColorDlg dialog;
    QCOMPARE(dialog.ItemMemo->toPlainText(), QString());
    dialog.show();
    dialog.ItemMemo->setPlainText(QStringLiteral("zelena"));
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK still closes the dialog as accepted, yet the new text is not stored: the fixture's own
    // query finds the old value.
    QCOMPARE(storedSetting(f, QStringLiteral("ColorPreset")).toString(), QStringLiteral("bela"));
}

// Supplies main() and runs the private slots in the order of their declaration. The moc file is
// included after it because a Q_OBJECT class defined in a .cpp file needs its generated code in
// the same unit.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
