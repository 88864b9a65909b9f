#include "data/SalesheetDMUnit.h"
#include "data/SalesheetErrandList.h"
#include "data/SheetExport.h"
#include "host/CsvText.h"
#include "support/FakeReportEngine.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"
#include "support/WhenModal.h"
#include "data/CuttingStore.h"
#include "ui/CuttingPlanDialog.h"
#include "ui/SalesheetErrandListUnit.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

// The list of work orders and their second print, which shows what the
// errand was made of even after the sheet has changed, on both backends.
class TestErrandList : public QObject {
    Q_OBJECT
private slots:
    void reprintShowsWhatWasMade_data() { TestDatabase::addBackends(); }
    void reprintShowsWhatWasMade();
    void errandOfOlderProgram_data() { TestDatabase::addBackends(); }
    void errandOfOlderProgram();
    void listWindowPrints_data() { TestDatabase::addBackends(); }
    void listWindowPrints();
    void cuttingPlanOfSelected_data() { TestDatabase::addBackends(); }
    void cuttingPlanOfSelected();
    void sheetExport_data() { TestDatabase::addBackends(); }
    void sheetExport();
};

namespace {

void openSheet(TSalesheetDM& dm, db::Connection& c, qint32 sheetId)
{
    dm.SetZConnection(&c);
    dm.LoadOptions();
    dm.SalesheetZQ->setConnection(&c);
    dm.SalesheetZQ->open();
    QVERIFY(dm.SalesheetZQ->locate(QStringLiteral("salesheetid"), sheetId));
    dm.DocumentItemsOpen();
}

// The rows of a print dataset, in order: the named fields joined by "|".
QStringList rowsOf(db::DataSet& ds, const QStringList& fields)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields)
            cells << ds.displayTextAt(r, ds.field(f).index());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// A sheet 12/24 with a glass of three materials and a profile of none, made into a work order.
qint32 sheetWithErrand(ModuleFixture& f)
{
    f.connection().exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES "
                                       "(20, 'Silikon providni', 5, 20), (21, 'Distancer 12 mm', 1, 20)"));
    const qint32 sheet = f.addSheet(QStringLiteral("12/24"), QDate(2024, 3, 5), QStringLiteral("1"));
    const qint32 glass = f.addItem(sheet, 200, 150, 3, 10, 10);
    f.addItem(sheet, 100, 50, 2, 11, 20);
    for (const auto& [product, quantity] : {std::pair{20, 1.5}, std::pair{21, 7.0}})
        f.connection().exec(QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid) VALUES (:i, :p, :q, :s)"),
                            {{QStringLiteral("i"), glass}, {QStringLiteral("p"), product}, {QStringLiteral("q"), quantity},
                             {QStringLiteral("s"), sheet}});
    f.connection().exec(QStringLiteral("UPDATE salesheetitem SET color = 'bela', description = 'kaljeno' WHERE salesheetitemid = :i"),
                        {{QStringLiteral("i"), glass}});
    openSheet(*f.dm, f.connection(), sheet);
    if (!f.dm->MakeErrand())
        return 0;
    return sheet;
}

const QStringList itemFields{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Width"), QStringLiteral("Height"),
                             QStringLiteral("Quantity"), QStringLiteral("Color"), QStringLiteral("Description")};
const QStringList lineFields{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Quantity"), QStringLiteral("Unit")};

} // namespace

void TestErrandList::reprintShowsWhatWasMade()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    const qint32 sheet = sheetWithErrand(f);
    QVERIFY(sheet);
    // What the first print showed.
    f.dm->PrepareWorkOrderPrint();
    const QStringList items = rowsOf(*f.dm->SaleSheetDocumentItemCDS, itemFields);
    const QStringList lines = rowsOf(*f.dm->SaleSheetWorkErrandCDS, lineFields);
    QCOMPARE(items.size(), 2);
    QCOMPARE(lines.size(), 3);

    const QVector<TErrandListRow> list = ReadErrandList(f.connection());
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].Number, QStringLiteral("001/") + QDate::currentDate().toString(QStringLiteral("yy")));
    QCOMPARE(list[0].Date, QDate::currentDate());
    QCOMPARE(list[0].Sheet, QStringLiteral("12/24"));
    QCOMPARE(list[0].Partner, QStringLiteral("Staklorez d.o.o."));
    QCOMPARE(list[0].MadeBy, QStringLiteral("Mira Jovanović"));

    // The sheet changes afterwards: the work order does not.
    f.connection().exec(QStringLiteral("UPDATE salesheetitem SET width = 999, color = 'crna' WHERE salesheetid = :s"),
                        {{QStringLiteral("s"), sheet}});
    f.connection().exec(QStringLiteral("DELETE FROM salesheetsubitem"));
    f.dm->SaleSheetDocumentItemCDS->emptyDataSet();
    f.dm->SaleSheetWorkErrandCDS->emptyDataSet();

    FakeReportService reports;
    const std::unique_ptr<host::TReportEngine> engine = reports.CreateReportEngine(nullptr);
    PrintErrandAgain(*f.dm, list[0].ErrandID, *engine);
    QCOMPARE(rowsOf(*f.dm->SaleSheetDocumentItemCDS, itemFields), items);
    QCOMPARE(rowsOf(*f.dm->SaleSheetWorkErrandCDS, lineFields), lines);
    QCOMPARE(reports.calls().size(), 1);
    const FakeReportService::Call& call = reports.calls()[0];
    QCOMPARE(call.report, QStringLiteral("workErrand"));
    QCOMPARE(call.texts.value(0), QStringLiteral("Zaključnica-otpremnica 12/24"));
    QCOMPARE(call.texts.value(1), QStringLiteral("05.03.2024"));
    QCOMPARE(call.texts.value(2), QStringLiteral("Staklorez d.o.o."));
    const db::DataSet& doc = *f.dm->SaleSheetDocumentCDS;
    QCOMPARE(doc.field(QStringLiteral("ErrandNumber")).asString(), list[0].Number);
    QCOMPARE(doc.field(QStringLiteral("ResponsiblePerson")).asString(), QStringLiteral("Mira Jovanović"));
}

void TestErrandList::errandOfOlderProgram()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    // Written before the lines knew their items: no item, no measures.
    f.connection().exec(QStringLiteral("INSERT INTO errand (errandid, comment, erranddate, errandtype, number, status, userid) "
                                       "VALUES (5, 'Zaključnica-otpremnica 7/23', '2023-05-01', 'R', '001/23', 'p', 1)"));
    f.connection().exec(QStringLiteral("INSERT INTO erranditem (errandid, erranditemtype, productid, quantity, productname) VALUES "
                                       "(5, 'o', 10, 2, 'Staklo float 4 mm'), (5, 'i', 11, 4, 'Aluminijumski profil')"));
    f.dm->SetZConnection(&f.connection());
    const QVector<TErrandListRow> list = ReadErrandList(f.connection());
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].Sheet, QStringLiteral("7/23"));
    QCOMPARE(list[0].Partner, QString());
    PrepareErrandReprint(*f.dm, 5);
    // The material stands under a heading of its own rather than being lost.
    QCOMPARE(rowsOf(*f.dm->SaleSheetDocumentItemCDS, {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Quantity")}),
             (QStringList{QStringLiteral("-2|Staklo float 4 mm|2"), QStringLiteral("-1|Materijal naloga|")}));
    QCOMPARE(rowsOf(*f.dm->SaleSheetWorkErrandCDS, {QStringLiteral("ID"), QStringLiteral("Name")}),
             (QStringList{QStringLiteral("-1|Aluminijumski profil")}));
    QVERIFY_THROWS_EXCEPTION(db::Error, PrepareErrandReprint(*f.dm, 6));
}

void TestErrandList::listWindowPrints()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    QVERIFY(sheetWithErrand(f));
    const host::ComPtr<FakeReportService> reports = host::makeInterfaced<FakeReportService>();
    f.console->addService(host::IReportService::iid(), reports);
    MessageBoxRecorder boxes;

    TErrandListFrm form;
    QCOMPARE(form.ErrandDBG->model()->rowCount(), 1);
    QCOMPARE(form.ErrandDBG->model()->index(0, 2).data().toString(), QStringLiteral("12/24"));
    QVERIFY(form.ErrandPrintAction->isEnabled());
    // Another action takes its place in one line.
    qint32 seen = 0;
    QAction* other = form.addErrandAction(QStringLiteral("Drugo..."), [&seen](qint32 id, QWidget*) { seen = id; });
    other->trigger();
    QVERIFY(seen > 0);

    form.ErrandPrintAction->trigger();
    QCOMPARE(reports->calls().size(), 1);
    QCOMPARE(reports->calls()[0].report, QStringLiteral("workErrand"));
    // Typing narrows the list, with or without the marks of the letters.
    form.FilterEdit->setText(QStringLiteral("staklorez"));
    QCOMPARE(form.ErrandDBG->model()->rowCount(), 1);
    form.FilterEdit->setText(QStringLiteral("nema takvog"));
    QCOMPARE(form.ErrandDBG->model()->rowCount(), 0);
    QVERIFY(!form.ErrandPrintAction->isEnabled());
    QCOMPARE(boxes.count(), 0);
}

void TestErrandList::cuttingPlanOfSelected()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    // Glass cut from sheets on two closed sheets, a profile alone on a third;
    // each has its work order, the newest listed first.
    cutting::Settings settings;
    settings.timeLimitSeconds = 0.2;
    CuttingStore(f.connection()).saveProduct(10, true, settings, {{0, 3210, 2250, -1, false, {}}});
    const struct {
        const char* sheet;
        int product;
        double width, height, quantity;
    } sheets[] = {{"1/24", 10, 80, 60, 2}, {"2/24", 10, 50, 40, 1}, {"3/24", 11, 100, 10, 3}};
    int day = 1;
    for (const auto& s : sheets) {
        const QString number = QString::fromLatin1(s.sheet);
        f.addItem(f.addSheet(number, QDate(2024, 3, day), QStringLiteral("2")), s.width, s.height, s.quantity,
            s.product, 20);
        f.connection().execute(QStringLiteral("INSERT INTO errand (comment, erranddate, errandtype, number, status, userid) "
                                              "VALUES (:c, :d, 'R', :n, 'p', 1)"),
            {{QStringLiteral("c"), QStringLiteral("Zaključnica-otpremnica ") + number},
                {QStringLiteral("d"), QDate(2024, 3, day)}, {QStringLiteral("n"), QStringLiteral("00%1/24").arg(day)}});
        ++day;
    }
    MessageBoxRecorder boxes;
    TErrandListFrm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.ErrandDBG->model()->rowCount(), 3);
    QCOMPARE(form.SelectedSheets(), QStringList{QStringLiteral("3/24")});
    QVERIFY(form.ErrandCuttingAction->isEnabled());
    // 2/24 and then 1/24 with Ctrl, as the user picks several.
    const auto click = [&](int row, Qt::KeyboardModifiers keys) {
        const QRect cell = form.ErrandDBG->visualRect(form.ErrandDBG->model()->index(row, 0));
        QTest::mouseClick(form.ErrandDBG->viewport(), Qt::LeftButton, keys, cell.center());
    };
    click(1, {});
    click(2, Qt::ControlModifier);
    QCOMPARE(form.SelectedSheets(), (QStringList{QStringLiteral("2/24"), QStringLiteral("1/24")}));
    QVERIFY(form.ErrandCuttingAction->isEnabled());

    QString title;
    std::vector<std::pair<QString, int>> pieces;
    WhenModal<CuttingPlanDialog> plan([&](CuttingPlanDialog* dialog) {
        title = dialog->windowTitle();
        for (const CuttingPrintPart& part : dialog->plans())
            for (const cutting::Piece& p : part.job.pieces)
                pieces.emplace_back(QString::fromStdString(p.label), p.quantity);
        dialog->reject();
    });
    form.ErrandCuttingAction->trigger();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(title, QStringLiteral("Plan sečenja – 2 zaključnice"));
    QCOMPARE(pieces, (std::vector<std::pair<QString, int>>{{QStringLiteral("2/24 poz. 1"), 1},
                         {QStringLiteral("1/24 poz. 1"), 2}}));

    // Nothing chosen, nothing to plan.
    form.ErrandDBG->clearSelection();
    QVERIFY(!form.ErrandCuttingAction->isEnabled());
}

void TestErrandList::sheetExport()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    f.addSheet(QStringLiteral("1/24"), QDate(2024, 1, 2));
    f.addSheet(QStringLiteral("2/24"), QDate(2024, 1, 3), QStringLiteral("1"));
    f.connection().exec(QStringLiteral("UPDATE salesheet SET comment = 'hitno; \"sutra\"', advpayment = 12.5 WHERE docname = '2/24'"));
    db::Query& sheets = *f.dm->SalesheetZQ;
    sheets.setConnection(&f.connection());
    sheets.open();
    const QString text = host::csv::decode(SheetExportFile(sheets));
    const auto records = host::csv::parse(text, host::csv::detectDelimiter(text));
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].fields, (QStringList{QStringLiteral("Datum"), QStringLiteral("Ime"), QStringLiteral("Izdao"),
                                             QStringLiteral("Status"), QStringLiteral("Preuzeo"), QStringLiteral("Partner"),
                                             QStringLiteral("Avans"), QStringLiteral("Komentar")}));
    const QStringList second = records[1].fields.value(1) == QLatin1String("2/24") ? records[1].fields : records[2].fields;
    QCOMPARE(second.value(3), QStringLiteral("Aktivan"));
    QCOMPARE(second.value(5), QStringLiteral("Staklorez d.o.o."));
    QCOMPARE(second.value(7), QStringLiteral("hitno; \"sutra\""));
    // The advance as the list shows it, in the user's number format.
    QCOMPARE(second.value(6), db::formatNumber(12.5, QStringLiteral("0.00")));
}

QTEST_MAIN(TestErrandList)
#include "tst_errandlist.moc"
