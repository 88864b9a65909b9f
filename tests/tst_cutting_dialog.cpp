#include "data/CuttingStore.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestDatabase.h"
#include "ui/CuttingPlanDialog.h"
#include "ui/CuttingSheetView.h"
#include "ui/CuttingStockDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QListWidget>
#include <QTest>

namespace {

// A closed sheet 7/24 with four panes of float glass, 800 x 600 mm, on
// sheets of 2000 x 1000 of which three are in stock, and a 1200 x 900 offcut.
struct GlassSheet {
    qint64 glass = 0;
    qint64 sheets = 0;
    qint64 offcut = 0;

    explicit GlassSheet(db::Connection& c)
    {
        c.execute(QStringLiteral("INSERT INTO partner (name) VALUES ('Kupac')"));
        c.execute(QStringLiteral("INSERT INTO user (username) VALUES ('ana')"));
        glass = c.exec(QStringLiteral("INSERT INTO product (name) VALUES ('Float 4 mm')")).lastInsertId().toLongLong();
        c.execute(QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, docname, status) "
                                 "VALUES ('2024-03-05', 1, 1, '7/24', '2')"));
        c.execute(QStringLiteral("INSERT INTO salesheetitem (salesheetid, width, height, quantity, productid, price) "
                                 "VALUES (1, 80, 60, 4, :p, 10)"),
            {{QStringLiteral("p"), glass}});
        CuttingStore store(c);
        cutting::Settings s;
        s.trim = 20;
        s.minOffcut = 300;
        s.timeLimitSeconds = 0.2;
        store.saveSettings(glass, s);
        sheets = store.saveStock(glass, {0, 2000, 1000, 3, false, {}});
        offcut = store.saveStock(glass, {0, 1200, 900, 1, true, {}});
    }
};

} // namespace

class TestCuttingDialog : public QObject {
    Q_OBJECT

private slots:
    void showsEverySheet_data() { TestDatabase::addBackends(); }
    void showsEverySheet();
    void acceptTakesTheStock_data();
    void acceptTakesTheStock();
    void nothingToCut_data() { TestDatabase::addBackends(); }
    void nothingToCut();
    void titleCountsTheSheets_data();
    void titleCountsTheSheets();
    void stockDialogEditsAndSaves_data() { TestDatabase::addBackends(); }
    void stockDialogEditsAndSaves();
    void stockDialogRefuses_data();
    void stockDialogRefuses();
};

namespace {

// Replaces what a spin box holds by typing, as the user would.
void retype(QSpinBox* spin, const QString& text)
{
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
}

// The stock dialog's widgets, as its form names them.
struct StockForm {
    explicit StockForm(QDialog& d)
        : CutCheck(d.findChild<QCheckBox*>(QStringLiteral("CutCheck"))),
          SettingsBox(d.findChild<QGroupBox*>(QStringLiteral("SettingsBox"))),
          StockBox(d.findChild<QGroupBox*>(QStringLiteral("StockBox"))),
          TrimSpin(d.findChild<QSpinBox*>(QStringLiteral("TrimSpin"))),
          StagesCombo(d.findChild<QComboBox*>(QStringLiteral("StagesCombo"))),
          TimeSpin(d.findChild<QDoubleSpinBox*>(QStringLiteral("TimeSpin"))),
          RotateCheck(d.findChild<QCheckBox*>(QStringLiteral("RotateCheck"))),
          StockTable(d.findChild<QTableWidget*>(QStringLiteral("StockTable"))),
          AddOffcutBtn(d.findChild<QPushButton*>(QStringLiteral("AddOffcutBtn"))),
          RemoveBtn(d.findChild<QPushButton*>(QStringLiteral("RemoveBtn"))),
          Buttons(d.findChild<QDialogButtonBox*>(QStringLiteral("Buttons")))
    {
    }
    bool complete() const
    {
        return CutCheck && SettingsBox && StockBox && TrimSpin && StagesCombo && TimeSpin && RotateCheck
            && StockTable && AddOffcutBtn && RemoveBtn && Buttons;
    }
    QCheckBox* CutCheck;
    QGroupBox* SettingsBox;
    QGroupBox* StockBox;
    QSpinBox* TrimSpin;
    QComboBox* StagesCombo;
    QDoubleSpinBox* TimeSpin;
    QCheckBox* RotateCheck;
    QTableWidget* StockTable;
    QPushButton* AddOffcutBtn;
    QPushButton* RemoveBtn;
    QDialogButtonBox* Buttons;
};

int stockCount(db::Connection& c)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM cuttingstock")).toInt();
}

} // namespace

void TestCuttingDialog::showsEverySheet()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    GlassSheet shop(tdb.connection());
    CuttingPlanDialog dialog(tdb.connection(), {QStringLiteral("7/24")});
    QVERIFY(dialog.compute());
    QCOMPARE(dialog.plans().size(), size_t(1));
    const cutting::Plan& plan = dialog.plans()[0].plan;
    QCOMPARE(dialog.SheetList->count(), int(plan.sheets.size()));
    // The offcut first: two panes on it, two on a sheet.
    QVERIFY(dialog.SheetList->item(0)->text().contains(QStringLiteral("ostatak")));
    QCOMPARE(dialog.SheetList->currentRow(), 0);
    QVERIFY(dialog.SummaryLabel->text().contains(QStringLiteral("Float 4 mm: tabli 2")));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.SheetList->setCurrentRow(1);
    QVERIFY(!dialog.SheetView->grab().isNull());
}

void TestCuttingDialog::acceptTakesTheStock_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("confirm");
    for (const QString& b : TestDatabase::backends()) {
        QTest::addRow("%s, confirmed", qPrintable(b)) << b << true;
        QTest::addRow("%s, cancelled", qPrintable(b)) << b << false;
    }
}

void TestCuttingDialog::acceptTakesTheStock()
{
    QFETCH(QString, backend);
    QFETCH(bool, confirm);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    GlassSheet shop(tdb.connection());
    CuttingPlanDialog dialog(tdb.connection(), {QStringLiteral("7/24")});
    QVERIFY(dialog.compute());
    MessageBoxRecorder boxes;
    boxes.answer(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    dialog.AcceptBtnClick();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown()[0].kind, host::MessageKind::Confirmation);
    QCOMPARE(dialog.result(), confirm ? int(QDialog::Accepted) : int(QDialog::Rejected));

    db::Connection& c = tdb.connection();
    const auto quantity = [&](qint64 id) {
        return c.scalar(QStringLiteral("SELECT quantity FROM cuttingstock WHERE cuttingstockid = :id"),
            {{QStringLiteral("id"), id}});
    };
    const int kept = c.scalar(QStringLiteral("SELECT COUNT(*) FROM cuttingstock WHERE offcut = 1 AND cuttingstockid > :id"),
                          {{QStringLiteral("id"), shop.offcut}})
                         .toInt();
    if (confirm) {
        QCOMPARE(quantity(shop.sheets).toInt(), 2);
        QVERIFY(quantity(shop.offcut).isNull());
        QVERIFY(kept >= 1);
    } else {
        QCOMPARE(quantity(shop.sheets).toInt(), 3);
        QCOMPARE(quantity(shop.offcut).toInt(), 1);
        QCOMPARE(kept, 0);
    }
}

void TestCuttingDialog::nothingToCut()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    GlassSheet shop(tdb.connection());
    MessageBoxRecorder boxes;
    CuttingPlanDialog dialog(tdb.connection(), {QStringLiteral("8/24")});
    QVERIFY(!dialog.compute());
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.texts()[0].contains(QStringLiteral("nema proizvoda koji se seku")));
}

void TestCuttingDialog::titleCountsTheSheets_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QString>("title");
    QTest::newRow("one") << 1 << QStringLiteral("Plan sečenja – zaključnica 1/24");
    QTest::newRow("two") << 2 << QStringLiteral("Plan sečenja – 2 zaključnice");
    QTest::newRow("five") << 5 << QStringLiteral("Plan sečenja – 5 zaključnica");
    QTest::newRow("twelve") << 12 << QStringLiteral("Plan sečenja – 12 zaključnica");
    QTest::newRow("twenty-two") << 22 << QStringLiteral("Plan sečenja – 22 zaključnice");
}

void TestCuttingDialog::titleCountsTheSheets()
{
    QFETCH(int, sheets);
    QFETCH(QString, title);
    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    QStringList numbers;
    for (int i = 1; i <= sheets; ++i)
        numbers << QStringLiteral("%1/24").arg(i);
    const CuttingPlanDialog dialog(tdb.connection(), numbers);
    QCOMPARE(dialog.windowTitle(), title);
}

void TestCuttingDialog::stockDialogEditsAndSaves()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    GlassSheet shop(tdb.connection());
    MessageBoxRecorder boxes;
    CuttingStockDialog dialog(tdb.connection(), shop.glass, QStringLiteral("Float 4 mm"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    StockForm ui(dialog);
    QVERIFY(ui.complete());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zaliha i sečenje – Float 4 mm"));
    QVERIFY(ui.CutCheck->isChecked());
    QVERIFY(ui.SettingsBox->isEnabled());
    QCOMPARE(ui.TrimSpin->value(), 20);
    QCOMPARE(ui.StagesCombo->currentText(), QStringLiteral("3"));
    QCOMPARE(ui.TimeSpin->value(), 0.2);
    // The offcut first, as the plan uses it first.
    QCOMPARE(ui.StockTable->rowCount(), 2);
    QCOMPARE(ui.StockTable->item(0, CuttingStockDialog::KindColumn)->text(), QStringLiteral("ostatak"));
    QCOMPARE(dialog.sizeSpin(0, CuttingStockDialog::WidthColumn)->value(), 1200);
    QCOMPARE(dialog.sizeSpin(1, CuttingStockDialog::QuantityColumn)->value(), 3);

    retype(ui.TrimSpin, QStringLiteral("15"));
    ui.StagesCombo->setFocus();
    QTest::keyClick(ui.StagesCombo, Qt::Key_Up);
    QTest::mouseClick(ui.RotateCheck, Qt::LeftButton, {}, QPoint(4, ui.RotateCheck->height() / 2));
    retype(dialog.sizeSpin(1, CuttingStockDialog::QuantityColumn), QStringLiteral("5"));
    QTest::mouseClick(ui.AddOffcutBtn, Qt::LeftButton);
    QCOMPARE(ui.StockTable->rowCount(), 3);
    // The new row takes the typing at once.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("800"));
    retype(dialog.sizeSpin(2, CuttingStockDialog::HeightColumn), QStringLiteral("500"));
    const QRect first = ui.StockTable->visualItemRect(ui.StockTable->item(0, CuttingStockDialog::KindColumn));
    QTest::mouseClick(ui.StockTable->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseClick(ui.RemoveBtn, Qt::LeftButton);
    QCOMPARE(ui.StockTable->rowCount(), 2);
    QTest::mouseClick(ui.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    CuttingStore store(tdb.connection());
    const cutting::Settings s = store.settings(shop.glass);
    QCOMPARE(s.trim, 15);
    QCOMPARE(s.stages, 2);
    QCOMPARE(s.allowRotation, false);
    const QVector<CuttingStockRow> stock = store.stock(shop.glass);
    QCOMPARE(stock.size(), 2);
    QCOMPARE(stock[0].offcut, true);
    QCOMPARE(stock[0].width, 800);
    QCOMPARE(stock[0].height, 500);
    QCOMPARE(stock[0].quantity, 1);
    QCOMPARE(stock[1].id, shop.sheets);
    QCOMPARE(stock[1].quantity, 5);
}

void TestCuttingDialog::stockDialogRefuses_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("stopCutting");
    QTest::addColumn<bool>("confirm");
    for (const QString& b : TestDatabase::backends()) {
        QTest::addRow("%s, offcut without sizes", qPrintable(b)) << b << false << false;
        QTest::addRow("%s, stop cutting, cancelled", qPrintable(b)) << b << true << false;
        QTest::addRow("%s, stop cutting, confirmed", qPrintable(b)) << b << true << true;
    }
}

void TestCuttingDialog::stockDialogRefuses()
{
    QFETCH(QString, backend);
    QFETCH(bool, stopCutting);
    QFETCH(bool, confirm);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    GlassSheet shop(tdb.connection());
    MessageBoxRecorder boxes;
    boxes.answer(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    CuttingStockDialog dialog(tdb.connection(), shop.glass, QStringLiteral("Float 4 mm"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    StockForm ui(dialog);
    QVERIFY(ui.complete());
    if (stopCutting) {
        QTest::mouseClick(ui.CutCheck, Qt::LeftButton, {}, QPoint(4, ui.CutCheck->height() / 2));
        QVERIFY(!ui.SettingsBox->isEnabled());
        QVERIFY(!ui.StockBox->isEnabled());
    } else {
        retype(ui.TrimSpin, QStringLiteral("5"));
        QTest::mouseClick(ui.AddOffcutBtn, Qt::LeftButton);
    }
    QTest::mouseClick(ui.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown()[0].kind, stopCutting ? host::MessageKind::Confirmation : host::MessageKind::Error);
    QVERIFY(boxes.texts()[0].contains(stopCutting ? QStringLiteral("gubi svoju zalihu (2)")
                                                  : QStringLiteral("veće od nule")));

    CuttingStore store(tdb.connection());
    bool cut = false;
    const cutting::Settings s = store.settings(shop.glass, &cut);
    if (confirm) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!cut);
        QCOMPARE(stockCount(tdb.connection()), 0);
    } else {
        // Refused or thought better of: the dialog stays with what was typed.
        QVERIFY(dialog.isVisible());
        QVERIFY(cut);
        QCOMPARE(s.trim, 20);
        QCOMPARE(stockCount(tdb.connection()), 2);
    }
}

QTEST_MAIN(TestCuttingDialog)
#include "tst_cutting_dialog.moc"
