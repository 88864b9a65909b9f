#include "data/CuttingStore.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestDatabase.h"
#include "ui/CuttingPlanDialog.h"
#include "ui/CuttingSheetView.h"

#include <QLabel>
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
};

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

QTEST_MAIN(TestCuttingDialog)
#include "tst_cutting_dialog.moc"
