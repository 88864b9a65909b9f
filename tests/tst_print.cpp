#include "console/report/ReportEngine.h"
#include "console/report/ReportService.h"
#include "commands/PrintCommand.h"
#include "data/ReportArguments.h"
#include "data/SalesheetDMUnit.h"
#include "host/TDBIniFile.h"
#include "data/GlobalConsole.h"
#include "support/ModuleFixture.h"

#include <QApplication>
#include <QPointF>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <cmath>

// Print preparation, the report arguments, the report engine's two documents
// read back from their PDF, and `vindra print`.
class TestPrint : public QObject {
    Q_OBJECT
private slots:
    void printDatasetLayout();

    void sheetWithoutItems_data() { TestDatabase::addBackends(); }
    void sheetWithoutItems();
    void headerAndItemRows_data() { TestDatabase::addBackends(); }
    void headerAndItemRows();
    void workOrderLines_data() { TestDatabase::addBackends(); }
    void workOrderLines();
    void partnerChangedOnTheForm_data() { TestDatabase::addBackends(); }
    void partnerChangedOnTheForm();
    void argumentTexts_data();
    void argumentTexts();

    void documentPdf_data() { TestDatabase::addBackends(); }
    void documentPdf();
    void workOrderPdf_data() { TestDatabase::addBackends(); }
    void workOrderPdf();
    void totalsAddUp_data();
    void totalsAddUp();
    void companyPlaceholder();
    void letterheadLogoAndPaymentCode_data() { TestDatabase::addBackends(); }
    void letterheadLogoAndPaymentCode();
    void longSheetPaginates();
    void workOrderKeepsItemsWithTheirMaterials();
    void unwritablePdfIsAnError();
    void previewShowsThePages();

    void printCommand_data();
    void printCommand();
};

namespace {

// The console of the program as `vindra print` meets it: the scripted host
// services, and the real report service over the test's connection.
class PrintingConsole : public host::TInterfacedObject<host::IConsole> {
public:
    PrintingConsole(host::ComPtr<FakeConsole> services, db::Connection* connection)
        : m_services(std::move(services)), m_reports(host::makeInterfaced<console::ReportService>(connection))
    {
    }
    using host::IConsole::GetService;
    bool GetService(const QUuid& iid, void** out) override
    {
        if (iid == host::IID_IReportService)
            return host::provideInterface<host::IReportService>(m_reports.get(), out);
        return m_services->GetService(iid, out);
    }
    void SetActiveGrid(QWidget*) override {}

private:
    host::ComPtr<FakeConsole> m_services;
    host::ComPtr<console::ReportService> m_reports;
};

// The text of a PDF (or of a range of its pages) as pdftotext lays it out.
QString pdfText(const QString& path, int firstPage = 0, int lastPage = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (firstPage > 0)
        args << QStringLiteral("-f") << QString::number(firstPage) << QStringLiteral("-l") << QString::number(lastPage);
    args << path << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The last page number the footers name ("Strana n od m"), 0 when none.
int pageCountOf(const QString& text)
{
    static const QRegularExpression footer(QStringLiteral("Strana 1 od (\\d+)"));
    const auto m = footer.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

qint32 addProduct(ModuleFixture& f, qint32 id, const QString& name, double price)
{
    f.connection().exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (:i, :n, :p, 20)"),
                        {{QStringLiteral("i"), id}, {QStringLiteral("n"), name}, {QStringLiteral("p"), price}});
    return id;
}

void addSubItem(ModuleFixture& f, qint32 sheet, qint32 item, qint32 product, double quantity)
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid) VALUES (:i, :p, :q, :s)"),
                        {{QStringLiteral("i"), item}, {QStringLiteral("p"), product}, {QStringLiteral("q"), quantity},
                         {QStringLiteral("s"), sheet}});
}

// The sheet as the detail form holds it once it is open: options loaded,
// the sheet current, its items open and the totals computed.
void openSheet(ModuleFixture& f, qint32 sheetId)
{
    f.dm->LoadOptions();
    f.dm->SalesheetZQ->setConnection(&f.connection());
    f.dm->SalesheetZQ->open();
    QVERIFY(f.dm->SalesheetZQ->locate(QStringLiteral("salesheetid"), sheetId));
    f.dm->DocumentItemsOpen();
    f.dm->ForceDetailSumRefresh();
}

// Sheet 12/24 of 5 March 2024 for partner 1 with an advance of 10 and two
// items: 200 x 150 cm of glass (area 3, 12 a square metre with tax, amount 36)
// and 100 x 50 cm of profile (area 0.5, 24 with tax, amount 12).
struct SampleSheet {
    qint32 sheet, glass, profile;
};

SampleSheet addSampleSheet(ModuleFixture& f)
{
    SampleSheet s{};
    s.sheet = f.addSheet(QStringLiteral("12/24"), QDate(2024, 3, 5), QStringLiteral("1"));
    f.connection().exec(QStringLiteral("UPDATE salesheet SET advpayment = 10, comment = 'Isporuka u petak' WHERE salesheetid = :i"),
                        {{QStringLiteral("i"), s.sheet}});
    s.glass = f.addItem(s.sheet, 200, 150, 3, 10, 10);
    s.profile = f.addItem(s.sheet, 100, 50, 2, 11, 20);
    f.connection().exec(QStringLiteral("UPDATE salesheetitem SET color = 'bela', description = 'kaljeno' WHERE salesheetitemid = :i"),
                        {{QStringLiteral("i"), s.glass}});
    return s;
}

void writeCompany(db::Connection& c)
{
    c.execute(QStringLiteral("INSERT INTO company (companyid, name, address, zip, city, phone, pib) VALUES "
                             "(1, 'Staklo Dizajn d.o.o.', 'Zmaj Jovina 5', '21000', 'Novi Sad', '021 555-123', '100200300')"));
}

QStringList fieldLayout(const db::DataSet& ds)
{
    QStringList out;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const db::Field& f = ds.fieldAt(i);
        QString type;
        switch (f.type()) {
        case db::FieldType::String: type = QStringLiteral("string(%1)").arg(f.size()); break;
        case db::FieldType::Double: type = QStringLiteral("float"); break;
        case db::FieldType::Integer: type = QStringLiteral("integer"); break;
        case db::FieldType::Date: type = QStringLiteral("date"); break;
        default: type = QStringLiteral("other"); break;
        }
        out << f.name() + QLatin1Char(' ') + type + (f.displayFormat().isEmpty() ? QString() : QLatin1Char(' ') + f.displayFormat());
    }
    return out;
}

} // namespace

void TestPrint::printDatasetLayout()
{
    TSalesheetDM dm;
    QCOMPARE(fieldLayout(*dm.SaleSheetDocumentCDS),
             QStringList({"ResponsiblePerson string(255)", "OtpremnicaName string(255)", "OtpremnicaDatum date",
                          "PartnerName string(255)", "PartnerAddress string(200)", "PartnerZip string(20)",
                          "PartnerCity string(50)", "PartnerCode string(20)", "PartnerNumber string(30)",
                          "PartnerEmail string(100)", "ErrandNumber string(30)", "ErrandDate date"}));
    QCOMPARE(fieldLayout(*dm.SaleSheetDocumentItemCDS),
             QStringList({"Name string(200)", "Width float 0.###", "Height float 0.###", "Quantity float 0.###",
                          "Description string(255)", "Area float 0.00", "Price float 0.00", "Price2 float 0.00",
                          "ID integer", "Color string(30)", "ProductID integer", "PriceTax float", "Tax float 0.##"}));
    QCOMPARE(fieldLayout(*dm.SaleSheetWorkErrandCDS),
             QStringList({"Name string(200)", "Quantity float 0.00", "ID integer", "ProductID integer", "Unit string(10)"}));
}

void TestPrint::sheetWithoutItems()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("3/24"), QDate(2024, 3, 1));
    openSheet(f, sheet);
    // What an earlier preparation left is replaced.
    f.dm->SaleSheetWorkErrandCDS->append();
    f.dm->SaleSheetWorkErrandCDS->field(QStringLiteral("Name")).setValue(QStringLiteral("staro"));
    f.dm->SaleSheetWorkErrandCDS->post();
    f.dm->PrepareWorkOrderPrint();
    QCOMPARE(f.dm->SaleSheetDocumentCDS->recordCount(), 1);
    QCOMPARE(f.dm->SaleSheetDocumentCDS->field(QStringLiteral("OtpremnicaName")).asString(), QStringLiteral("3/24"));
    QCOMPARE(f.dm->SaleSheetDocumentItemCDS->recordCount(), 0);
    QCOMPARE(f.dm->SaleSheetWorkErrandCDS->recordCount(), 0);
    f.dm->PrepareZakljucnicaPrint();
    QCOMPARE(f.dm->SaleSheetDocumentCDS->recordCount(), 1);
}

void TestPrint::headerAndItemRows()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const SampleSheet s = addSampleSheet(f);
    openSheet(f, s.sheet);
    // The user stands on the second item: printing the sheet leaves them there.
    QVERIFY(f.dm->SalesheetItemZQ->locate(QStringLiteral("salesheetitemid"), s.profile));
    f.dm->PrepareZakljucnicaPrint();
    QCOMPARE(f.dm->SalesheetItemZQsalesheetitemid->asInteger(), s.profile);
    QVERIFY(!f.dm->SalesheetItemZQ->controlsDisabled());

    const db::DataSet& doc = *f.dm->SaleSheetDocumentCDS;
    const auto h = [&](const char* n) { return doc.field(QString::fromLatin1(n)).value(); };
    QCOMPARE(h("ResponsiblePerson").toString(), QStringLiteral("Mira Jovanović"));
    QCOMPARE(h("OtpremnicaName").toString(), QStringLiteral("12/24"));
    QCOMPARE(h("OtpremnicaDatum").toDate(), QDate(2024, 3, 5));
    QCOMPARE(h("PartnerName").toString(), QStringLiteral("Staklorez d.o.o."));
    QCOMPARE(h("PartnerAddress").toString(), QStringLiteral("Bulevar oslobođenja 12"));
    QCOMPARE(h("PartnerZip").toString(), QStringLiteral("21000"));
    QCOMPARE(h("PartnerCity").toString(), QStringLiteral("Novi Sad"));
    QCOMPARE(h("PartnerCode").toString(), QStringLiteral("PIB 101"));
    QCOMPARE(h("PartnerNumber").toString(), QStringLiteral("011-22"));
    QCOMPARE(h("PartnerEmail").toString(), QStringLiteral("kancelarija@staklorez.rs"));

    db::DataSet& items = *f.dm->SaleSheetDocumentItemCDS;
    QCOMPARE(items.recordCount(), 2);
    const auto v = [&](int row, const char* n) { return items.valueAt(row, items.field(QString::fromLatin1(n)).index()); };
    QCOMPARE(v(0, "Name").toString(), QStringLiteral("Staklo float 4 mm"));
    QCOMPARE(v(0, "Width").toDouble(), 200.0);
    QCOMPARE(v(0, "Height").toDouble(), 150.0);
    QCOMPARE(v(0, "Quantity").toDouble(), 3.0);
    QCOMPARE(v(0, "Description").toString(), QStringLiteral("kaljeno"));
    QCOMPARE(v(0, "Color").toString(), QStringLiteral("bela"));
    QCOMPARE(v(0, "ID").toInt(), s.glass);
    QCOMPARE(v(0, "ProductID").toInt(), 10);
    QCOMPARE(v(0, "Area").toDouble(), 3.0);
    // The price printed is the one with tax, and the amount is area times it.
    QCOMPARE(v(0, "Price").toDouble(), 12.0);
    QCOMPARE(v(0, "Price2").toDouble(), 36.0);
    QVERIFY(v(0, "PriceTax").isNull());
    QCOMPARE(v(0, "Tax").toDouble(), 20.0);
    QCOMPARE(v(1, "Name").toString(), QStringLiteral("Aluminijumski profil"));
    QCOMPARE(v(1, "Description").toString(), QString());
    QCOMPARE(v(1, "Area").toDouble(), 0.5);
    QCOMPARE(v(1, "Price").toDouble(), 24.0);
    QCOMPARE(v(1, "Price2").toDouble(), 12.0);
    QCOMPARE(items.displayTextAt(0, items.field(QStringLiteral("Area")).index()), QStringLiteral("3.00"));
}

void TestPrint::workOrderLines()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const SampleSheet s = addSampleSheet(f);
    addProduct(f, 20, QStringLiteral("Silikon providni"), 5);
    addProduct(f, 21, QStringLiteral("Distancer 12 mm"), 1);
    f.connection().exec(QStringLiteral("UPDATE product SET unit = 'kg' WHERE productid = 20"));
    f.connection().exec(QStringLiteral("UPDATE product SET unit = 'm2' WHERE productid = 11"));
    addSubItem(f, s.sheet, s.glass, 20, 1.5);
    addSubItem(f, s.sheet, s.glass, 21, 7);
    addSubItem(f, s.sheet, s.glass, 20, 0.25);
    openSheet(f, s.sheet);
    QVERIFY(f.dm->SalesheetItemZQ->locate(QStringLiteral("salesheetitemid"), s.glass));
    f.dm->PrepareWorkOrderPrint();

    db::DataSet& lines = *f.dm->SaleSheetWorkErrandCDS;
    QStringList got;
    for (int r = 0; r < lines.recordCount(); ++r)
        got << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(lines.valueAt(r, 2).toInt() == s.glass ? QStringLiteral("glass") : QStringLiteral("profile"),
                        lines.valueAt(r, 0).toString(), lines.displayTextAt(r, 1))
                   .arg(lines.valueAt(r, 3).toInt())
                   .arg(lines.valueAt(r, 4).toString());
    // The glass is made of its three materials and not listed itself, each in
    // its product's unit (none given: none printed); the profile, made of
    // none, is its own line, counted in the item's pieces whatever its unit.
    QCOMPARE(got, QStringList({"glass|Silikon providni|1.50|20|kg", "glass|Distancer 12 mm|7.00|21|", "glass|Silikon providni|0.25|20|kg",
                               "profile|Aluminijumski profil|2.00|11|kom"}));
    QCOMPARE(f.dm->SaleSheetDocumentItemCDS->recordCount(), 2);
    // The walk leaves the cursor on the last item.
    QCOMPARE(f.dm->SalesheetItemZQsalesheetitemid->asInteger(), s.profile);
}

void TestPrint::partnerChangedOnTheForm()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    const SampleSheet s = addSampleSheet(f);
    openSheet(f, s.sheet);
    // The form copies only the partner's id and name into the sheet.
    f.dm->SalesheetZQ->edit();
    f.dm->SalesheetZQpartnerid->setValue(2);
    f.dm->SalesheetZQpartnername->setValue(QStringLiteral("Prozori Mitić"));
    f.dm->PrepareZakljucnicaPrint();
    const db::DataSet& doc = *f.dm->SaleSheetDocumentCDS;
    QCOMPARE(doc.field(QStringLiteral("PartnerName")).asString(), QStringLiteral("Prozori Mitić"));
    QCOMPARE(doc.field(QStringLiteral("PartnerAddress")).asString(), QStringLiteral("Bulevar oslobođenja 12"));
    QCOMPARE(doc.field(QStringLiteral("PartnerEmail")).asString(), QStringLiteral("kancelarija@staklorez.rs"));
}

void TestPrint::argumentTexts_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("advance");
    QTest::addColumn<double>("moduleAmountDue"); // what the data module holds, perhaps stale
    QTest::addColumn<QString>("advanceText");
    QTest::addColumn<QString>("amountDueText");
    const double nan = std::nan("");
    // The one line prints 36.00 with tax.
    for (const QString& b : TestDatabase::backends()) {
        const QByteArray p = b.toLatin1() + '/';
        QTest::newRow(p + "no advance") << b << "C" << QVariant() << 36.0 << "0.00" << "36.00";
        QTest::newRow(p + "advance rounds to cents") << b << "C" << QVariant(12.345) << 23.655 << "12.35" << "23.65";
        QTest::newRow(p + "comma locale, no grouping") << b << "sr_Latn_RS" << QVariant(1500.0) << -1464.0 << "1500,00" << "-1464,00";
        QTest::newRow(p + "module's total stale") << b << "C" << QVariant(2000.5) << 218.78 << "2000.50" << "-1964.50";
        QTest::newRow(p + "module's total not available") << b << "C" << QVariant(5.0) << nan << "5.00" << "31.00";
    }
}

void TestPrint::argumentTexts()
{
    QFETCH(QString, backend);
    QFETCH(QString, locale);
    QFETCH(QVariant, advance);
    QFETCH(double, moduleAmountDue);
    QFETCH(QString, advanceText);
    QFETCH(QString, amountDueText);
    ModuleFixture f(backend);
    const qint32 sheet = f.addSheet(QStringLiteral("12/24"), QDate(2024, 3, 5));
    f.addItem(sheet, 200, 150, 3, 10, 10);
    f.connection().exec(QStringLiteral("UPDATE salesheet SET advpayment = :a"), {{QStringLiteral("a"), advance}});
    openSheet(f, sheet);
    f.dm->PrepareZakljucnicaPrint();
    f.dm->AmountDue = moduleAmountDue;

    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    const ReportArguments a(*f.dm);
    QLocale::setDefault(previous);
    // The amount due is the printed lines' total less the advance, whatever
    // the data module's figure says.
    QCOMPARE(a.DocumentReportTexts(),
             QStringList({QStringLiteral("Zaključnica-otpremnica 12/24"), QStringLiteral("05.03.2024"), advanceText, amountDueText,
                          QStringLiteral("Staklorez d.o.o."), QStringLiteral("Bulevar oslobođenja 12"), QStringLiteral("21000"),
                          QStringLiteral("Novi Sad"), QStringLiteral("PIB 101"), QStringLiteral("011-22"),
                          QStringLiteral("kancelarija@staklorez.rs")}));
    QCOMPARE(a.WorkErrandReportTexts(),
             QStringList({QStringLiteral("Zaključnica-otpremnica 12/24"), QStringLiteral("05.03.2024"), QStringLiteral("Staklorez d.o.o."),
                          QStringLiteral("Bulevar oslobođenja 12"), QStringLiteral("21000"), QStringLiteral("Novi Sad"),
                          QStringLiteral("PIB 101"), QStringLiteral("011-22"), QStringLiteral("kancelarija@staklorez.rs")}));
}

void TestPrint::documentPdf()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    writeCompany(f.connection());
    const SampleSheet s = addSampleSheet(f);
    openSheet(f, s.sheet);
    // The data module's figure lags behind, as right after an item save: the
    // paper goes by its own lines.
    f.dm->AmountDue = 218.78;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("zakljucnica.pdf"));
    console::ReportEngine engine(nullptr, &f.connection(), pdf);
    PrintSaleSheetDocument(*f.dm, engine);
    QCOMPARE(engine.pageCount(), 1);

    const QString text = pdfText(pdf);
    for (const QString& expected : {QStringLiteral("Staklo Dizajn d.o.o."), QStringLiteral("Zmaj Jovina 5"), QStringLiteral("PIB: 100200300"),
                                    QStringLiteral("Zaključnica-otpremnica 12/24"), QStringLiteral("Datum: 05.03.2024"),
                                    QStringLiteral("Staklorez d.o.o."), QStringLiteral("Bulevar oslobođenja 12"), QStringLiteral("21000 Novi Sad"),
                                    QStringLiteral("PIB 101"), QStringLiteral("MB: 011-22"), QStringLiteral("kancelarija@staklorez.rs"),
                                    QStringLiteral("Staklo float 4 mm"), QStringLiteral("Aluminijumski profil"), QStringLiteral("kaljeno"),
                                    QStringLiteral("Isporuka u petak"), QStringLiteral("Izdao"), QStringLiteral("Primio"),
                                    QStringLiteral("Mira Jovanović"), QStringLiteral("Strana 1 od 1")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    QVERIFY(!text.contains(QStringLiteral("PIB: PIB")));
    // Each figure in its row: 200 x 150, 3 pieces, 3 m², 12.00 with tax at
    // 20 %, 36.00; the amount's column says that it holds the tax.
    static const QRegularExpression glassRow(QStringLiteral("Staklo float 4 mm\\s+200\\s+150\\s+3\\s+3\\.00\\s+12\\.00\\s+20\\s?%\\s+36\\.00\\s+bela\\s+kaljeno"));
    QVERIFY2(glassRow.match(text).hasMatch(), qPrintable(text));
    static const QRegularExpression profileRow(QStringLiteral("Aluminijumski profil\\s+100\\s+50\\s+2\\s+0\\.50\\s+24\\.00\\s+20\\s?%\\s+12\\.00"));
    QVERIFY2(profileRow.match(text).hasMatch(), qPrintable(text));
    static const QRegularExpression amountTitle(QStringLiteral("Iznos sa[^\\n]*\\n[^\\n]*PDV"));
    QVERIFY2(amountTitle.match(text).hasMatch(), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Kol.")) && text.contains(QStringLiteral("(kom)")), qPrintable(text));
    static const QRegularExpression totals(QStringLiteral("Ukupno bez PDV-a:\\s+40\\.00\\s+PDV 20 %:\\s+8\\.00\\s+"
                                                          "Ukupno sa PDV-om:\\s+48\\.00\\s+Avans:\\s+10\\.00\\s+Za uplatu:\\s+38\\.00"));
    QVERIFY2(totals.match(text).hasMatch(), qPrintable(text));
}

void TestPrint::workOrderPdf()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    writeCompany(f.connection());
    const SampleSheet s = addSampleSheet(f);
    addProduct(f, 20, QStringLiteral("Silikon providni"), 5);
    f.connection().exec(QStringLiteral("UPDATE product SET unit = 'kg' WHERE productid = 20"));
    f.connection().exec(QStringLiteral("UPDATE product SET unit = 'm' WHERE productid = 11"));
    addSubItem(f, s.sheet, s.glass, 20, 1.5);
    addSubItem(f, s.sheet, s.glass, 11, 6.8);
    openSheet(f, s.sheet);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("nalog.pdf"));
    console::ReportEngine engine(nullptr, &f.connection(), pdf);
    PrintSaleSheetWorkErrand(*f.dm, engine);

    QString text = pdfText(pdf);
    for (const QString& expected : {QStringLiteral("Radni nalog"), QStringLiteral("Zaključnica-otpremnica 12/24"), QStringLiteral("Datum: 05.03.2024"),
                                    QStringLiteral("Staklorez d.o.o."), QStringLiteral("Staklo Dizajn d.o.o."), QStringLiteral("Strana 1 od 1"),
                                    QStringLiteral("Kol."), QStringLiteral("(kom)")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    // Not made yet: the work order has no number of its own.
    QVERIFY2(!text.contains(QStringLiteral("Radni nalog 0")), qPrintable(text));
    // Each item with its size and pieces, then its materials with their
    // quantities and units; an item made of nothing listed is counted in pieces.
    static const QRegularExpression order(QStringLiteral("1\\.\\s+Staklo float 4 mm\\s+200\\s+150\\s+3\\s+bela\\s+kaljeno\\s+"
                                                         "Silikon providni\\s+1\\.50\\s+kg\\s+Aluminijumski profil\\s+6\\.80\\s+m\\s+"
                                                         "2\\.\\s+Aluminijumski profil\\s+100\\s+50\\s+2\\s+Aluminijumski profil\\s+2\\.00\\s+kom"));
    QVERIFY2(order.match(text).hasMatch(), qPrintable(text));
    // The workshop's copy shows no money.
    QVERIFY2(!text.contains(QStringLiteral("36.00")) && !text.contains(QStringLiteral("Za uplatu")), qPrintable(text));

    // Once made, the work order is headed by its own number and date; the
    // errands of other sheets and of other types are not it.
    const auto addErrand = [&](const QString& comment, const QString& type, const QString& number, const QDate& date) {
        f.connection().exec(QStringLiteral("INSERT INTO errand (comment, erranddate, errandtype, number, status) "
                                           "VALUES (:c, :d, :t, :n, 'p')"),
                            {{QStringLiteral("c"), comment}, {QStringLiteral("d"), date}, {QStringLiteral("t"), type},
                             {QStringLiteral("n"), number}});
    };
    addErrand(QStringLiteral("Zaključnica-otpremnica 12/2"), QStringLiteral("R"), QStringLiteral("003/24"), QDate(2024, 3, 6));
    addErrand(QStringLiteral("Zaključnica-otpremnica 12/24"), QStringLiteral("R"), QStringLiteral("004/24"), QDate(2024, 3, 7));
    addErrand(QStringLiteral("Zaključnica-otpremnica 12/24"), QStringLiteral("X"), QStringLiteral("005/24"), QDate(2024, 3, 8));
    PrintSaleSheetWorkErrand(*f.dm, engine);
    text = pdfText(pdf);
    for (const QString& expected : {QStringLiteral("Radni nalog 004/24"), QStringLiteral("Datum: 07.03.2024"),
                                    QStringLiteral("Radni nalog 004/24 · Zaključnica-otpremnica 12/24 · 05.03.2024")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    QVERIFY2(!text.contains(QStringLiteral("003/24")) && !text.contains(QStringLiteral("005/24")), qPrintable(text));
}

void TestPrint::totalsAddUp_data()
{
    QTest::addColumn<QVector<QPointF>>("lines"); // amount with tax, tax rate (NaN: none)
    QTest::addColumn<QString>("advance");
    QTest::addColumn<QStringList>("block");      // label and figure, line by line
    const double none = std::nan("");
    QTest::newRow("one rate") << QVector<QPointF>{{36, 20}, {12, 20}} << "10.00"
                              << QStringList{"Ukupno bez PDV-a:", "40.00", "PDV 20 %:", "8.00", "Ukupno sa PDV-om:", "48.00",
                                             "Avans:", "10.00", "Za uplatu:", "38.00"};
    // Unrounded, the three lines make 30.012 and would print 30.01.
    QTest::newRow("lines add up as printed") << QVector<QPointF>{{10.004, 20}, {10.004, 20}, {10.004, 20}} << "0.00"
                                             << QStringList{"Ukupno bez PDV-a:", "25.00", "PDV 20 %:", "5.00", "Ukupno sa PDV-om:",
                                                            "30.00", "Avans:", "0.00", "Za uplatu:", "30.00"};
    QTest::newRow("two rates, each with its base")
        << QVector<QPointF>{{120, 20}, {110, 10}, {33.33, 20}} << "63.33"
        << QStringList{"Ukupno bez PDV-a:", "227.78", "PDV 20 % na osnovicu 127.78:", "25.55", "PDV 10 % na osnovicu 100.00:", "10.00",
                       "Ukupno sa PDV-om:", "263.33", "Avans:", "63.33", "Za uplatu:", "200.00"};
    QTest::newRow("no tax rate") << QVector<QPointF>{{50, none}} << "0.00"
                                 << QStringList{"Ukupno bez PDV-a:", "50.00", "PDV 0 %:", "0.00", "Ukupno sa PDV-om:", "50.00",
                                                "Avans:", "0.00", "Za uplatu:", "50.00"};
    QTest::newRow("advance above the total") << QVector<QPointF>{{36, 20}} << "50.00"
                                             << QStringList{"Ukupno bez PDV-a:", "30.00", "PDV 20 %:", "6.00", "Ukupno sa PDV-om:",
                                                            "36.00", "Avans:", "50.00", "Za uplatu:", "-14.00"};
    QTest::newRow("no lines") << QVector<QPointF>{} << "0.00"
                              << QStringList{"Ukupno bez PDV-a:", "0.00", "Ukupno sa PDV-om:", "0.00", "Avans:", "0.00",
                                             "Za uplatu:", "0.00"};
}

void TestPrint::totalsAddUp()
{
    QFETCH(QVector<QPointF>, lines);
    QFETCH(QString, advance);
    QFETCH(QStringList, block);
    TSalesheetDM dm;
    db::MemDataSet& items = *dm.SaleSheetDocumentItemCDS;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        items.append();
        items.field(QStringLiteral("Name")).setValue(QStringLiteral("Staklo %1").arg(i + 1));
        items.field(QStringLiteral("Price2")).setValue(lines[i].x());
        if (!std::isnan(lines[i].y()))
            items.field(QStringLiteral("Tax")).setValue(lines[i].y());
        items.post();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("zbir.pdf"));
    console::ReportEngine engine(nullptr, nullptr, pdf);
    // The amount due handed over is not what the paper prints: it goes by its lines.
    engine.ExecuteSaleSheetDocumentReport(*dm.SaleSheetDocumentCDS, items, *dm.SalesheetZQ,
                                          QStringLiteral("Zaključnica-otpremnica 5/24"), QStringLiteral("01.04.2024"), advance,
                                          QStringLiteral("999.99"), QStringLiteral("Kupac"), {}, {}, {}, {}, {}, {});
    const QString text = pdfText(pdf);
    QStringList parts;
    for (const QString& b : block)
        parts << QRegularExpression::escape(b);
    const QRegularExpression expected(parts.join(QStringLiteral("\\s+")));
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("999.99")), qPrintable(text));
}

void TestPrint::letterheadLogoAndPaymentCode()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QImage logo(300, 100, QImage::Format_RGB32);
    logo.fill(QColor(200, 0, 0));
    QByteArray png;
    {
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(logo.save(&buffer, "PNG"));
    }
    f.connection().execute(QStringLiteral("INSERT INTO company (companyid, name, city, bankaccount, logo) VALUES "
                                          "(1, 'Staklo Dizajn d.o.o.', 'Novi Sad', '160-123456-54', :logo)"),
                           {{QStringLiteral("logo"), png}});
    const SampleSheet s = addSampleSheet(f);
    openSheet(f, s.sheet);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("zakljucnica.pdf"));
    console::ReportEngine engine(nullptr, &f.connection(), pdf);
    PrintSaleSheetDocument(*f.dm, engine);
    QVERIFY2(pdfText(pdf).contains(QStringLiteral("Tekući račun: 160-123456-54")), qPrintable(pdfText(pdf)));

    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(60000));
    const QString page = dir.filePath(QStringLiteral("page.png"));
    const QImage image(page);
    QVERIFY(!image.isNull());
    // The logo at the top left, inside the margins, no wider than its box.
    int red = 0;
    for (int x = 0; x < image.width() / 3; ++x) {
        const QColor c = image.pixelColor(x, image.height() / 12);
        if (c.red() > 150 && c.green() < 60)
            ++red;
    }
    QVERIFY2(red > 0 && red <= int(40 / 25.4 * 150) + 2, qPrintable(QString::number(red)));

    // The payment code reads back as the bank app reads it: 38.00 due for 12/24.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    QVERIFY2(!zbarimg.isEmpty(), "zbarimg (Debian's zbar-tools) is needed to read the code back");
    QProcess zbar;
    zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), page});
    QVERIFY(zbar.waitForFinished(60000));
    const QString code = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    QCOMPARE(code, QStringLiteral("K:PR|V:01|C:1|R:160000000012345654|N:Staklo Dizajn d.o.o.|I:RSD38,00|SF:221|"
                                  "S:Zaključnica 12/24|RO:0012-24"));
}

void TestPrint::companyPlaceholder()
{
    TSalesheetDM dm;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("prazno.pdf"));
    console::ReportEngine engine(nullptr, nullptr, pdf);
    engine.ExecuteSaleSheetDocumentReport(*dm.SaleSheetDocumentCDS, *dm.SaleSheetDocumentItemCDS, *dm.SalesheetZQ,
                                          QStringLiteral("Zaključnica-otpremnica 1/24"), QStringLiteral("02.01.2024"),
                                          QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("Kupac"), {}, {}, {}, {}, {}, {});
    const QString text = pdfText(pdf);
    // Without the company's data nothing stands in for it.
    QVERIFY2(!text.contains(QStringLiteral("Naziv firme")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Nema stavki.")), qPrintable(text));
    // Empty partner lines print no labels of their own.
    QVERIFY2(!text.contains(QStringLiteral("PIB:")) && !text.contains(QStringLiteral("E-pošta:")), qPrintable(text));
}

void TestPrint::longSheetPaginates()
{
    TSalesheetDM dm;
    db::MemDataSet& doc = *dm.SaleSheetDocumentCDS;
    doc.append();
    doc.field(QStringLiteral("OtpremnicaName")).setValue(QStringLiteral("77/24"));
    doc.post();
    db::MemDataSet& items = *dm.SaleSheetDocumentItemCDS;
    const QString longName = QStringLiteral("Termoizolaciono staklo dvostruko sa niskoemisionim premazom i argonskim punjenjem "
                                            "za fasadne elemente zavrsnaklasa");
    for (int i = 1; i <= 500; ++i) {
        items.append();
        items.field(QStringLiteral("Name")).setValue(i == 250 ? longName : QStringLiteral("Staklo %1").arg(i));
        items.field(QStringLiteral("Width")).setValue(100.0 + i);
        items.field(QStringLiteral("Height")).setValue(50.0);
        items.field(QStringLiteral("Quantity")).setValue(1.0);
        items.field(QStringLiteral("Area")).setValue(0.5);
        items.field(QStringLiteral("Price")).setValue(2.0);
        items.field(QStringLiteral("Price2")).setValue(1.0);
        items.field(QStringLiteral("ID")).setValue(i);
        items.post();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("dugacka.pdf"));
    console::ReportEngine engine(nullptr, nullptr, pdf);
    engine.ExecuteSaleSheetDocumentReport(doc, items, *dm.SalesheetZQ, QStringLiteral("Zaključnica-otpremnica 77/24"),
                                          QStringLiteral("01.04.2024"), QStringLiteral("0.00"), QStringLiteral("500.00"),
                                          QStringLiteral("Kupac"), {}, {}, {}, {}, {}, {});
    const QString text = pdfText(pdf);
    const int pages = pageCountOf(text);
    QVERIFY2(pages > 1, qPrintable(text.left(2000)));
    QCOMPARE(engine.pageCount(), pages);
    QVERIFY(text.contains(QStringLiteral("Strana %1 od %1").arg(pages)));
    static const QRegularExpression lastRow(QStringLiteral("500\\.\\s+Staklo 500\\s+600\\s+50\\s+1\\s+0\\.50\\s+2\\.00\\s+0\\s?%\\s+1\\.00"));
    QVERIFY2(lastRow.match(text).hasMatch(), qPrintable(text.right(1500)));
    static const QRegularExpression total(QStringLiteral("Ukupno sa PDV-om:\\s+500\\.00"));
    QVERIFY(total.match(text).hasMatch());

    // Page 2 opens with the running header and the table's header row again.
    const QString second = pdfText(pdf, 2, 2);
    QVERIFY2(second.contains(QStringLiteral("Zaključnica-otpremnica 77/24")), qPrintable(second));
    static const QRegularExpression headerRow(QStringLiteral("R\\.br\\.\\s+Naziv\\s+Širina"));
    QVERIFY2(headerRow.match(second).hasMatch(), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral("Strana 2 od %1").arg(pages)), qPrintable(second));

    // The long name wraps within its column: its first and last words stand
    // on different lines of the same row.
    const QStringList textLines = text.split(QLatin1Char('\n'));
    const auto firstLine = std::find_if(textLines.begin(), textLines.end(),
                                        [](const QString& l) { return l.contains(QStringLiteral("Termoizolaciono")); });
    QVERIFY(firstLine != textLines.end());
    QVERIFY(!firstLine->contains(QStringLiteral("zavrsnaklasa")));
    QVERIFY(text.contains(QStringLiteral("zavrsnaklasa")));
}

void TestPrint::workOrderKeepsItemsWithTheirMaterials()
{
    TSalesheetDM dm;
    db::MemDataSet& items = *dm.SaleSheetDocumentItemCDS;
    db::MemDataSet& lines = *dm.SaleSheetWorkErrandCDS;
    for (int i = 1; i <= 150; ++i) {
        items.append();
        items.field(QStringLiteral("Name")).setValue(QStringLiteral("Prozor %1").arg(i));
        items.field(QStringLiteral("Width")).setValue(100.0);
        items.field(QStringLiteral("Height")).setValue(120.0);
        items.field(QStringLiteral("Quantity")).setValue(2.0);
        items.field(QStringLiteral("ID")).setValue(i);
        items.post();
        for (int m = 0; m < i % 7; ++m) {
            lines.append();
            lines.field(QStringLiteral("Name")).setValue(QStringLiteral("Materijal %1").arg(m));
            lines.field(QStringLiteral("Quantity")).setValue(1.5);
            lines.field(QStringLiteral("ID")).setValue(i);
            lines.post();
        }
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("nalog.pdf"));
    console::ReportEngine engine(nullptr, nullptr, pdf);
    engine.ExecuteSaleSheetWorkErrandReport(*dm.SaleSheetDocumentCDS, items, lines, *dm.SalesheetZQ,
                                            QStringLiteral("Zaključnica-otpremnica 9/24"), QStringLiteral("01.02.2024"),
                                            QStringLiteral("Kupac"), {}, {}, {}, {}, {}, {});
    QVERIFY(engine.pageCount() > 2);
    // Every page goes on with an item, never with a material cut off from it.
    static const QRegularExpression firstRow(QStringLiteral("materijala\\s*\\n\\s*\\n?\\s*(\\S+)"));
    for (int page = 2; page <= engine.pageCount(); ++page) {
        const QString text = pdfText(pdf, page, page);
        const auto m = firstRow.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        QVERIFY2(m.captured(1).endsWith(QLatin1Char('.')), qPrintable(QStringLiteral("page %1:\n").arg(page) + text));
    }
}

void TestPrint::unwritablePdfIsAnError()
{
    TSalesheetDM dm;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("nema/fascikle/nalog.pdf"));
    console::ReportEngine engine(nullptr, nullptr, pdf);
    try {
        engine.ExecuteSaleSheetWorkErrandReport(*dm.SaleSheetDocumentCDS, *dm.SaleSheetDocumentItemCDS, *dm.SaleSheetWorkErrandCDS,
                                                *dm.SalesheetZQ, QStringLiteral("Zaključnica-otpremnica 1/24"), {}, {}, {}, {}, {},
                                                {}, {}, {});
        QFAIL("a PDF that cannot be written must be an error");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("PDF datoteka „%1“ ne može da se zapiše.").arg(pdf));
    }
}

void TestPrint::previewShowsThePages()
{
    TSalesheetDM dm;
    db::MemDataSet& items = *dm.SaleSheetDocumentItemCDS;
    for (int i = 1; i <= 120; ++i) {
        items.append();
        items.field(QStringLiteral("Name")).setValue(QStringLiteral("Staklo %1").arg(i));
        items.post();
    }
    const auto print = [&](console::ReportEngine& engine) {
        engine.ExecuteSaleSheetDocumentReport(*dm.SaleSheetDocumentCDS, items, *dm.SalesheetZQ,
                                              QStringLiteral("Zaključnica-otpremnica 8/24"), QStringLiteral("01.04.2024"),
                                              QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("Kupac"), {}, {}, {}, {}, {}, {});
    };
    QTemporaryDir dir;
    console::ReportEngine pdf(nullptr, nullptr, dir.filePath(QStringLiteral("isto.pdf")));
    print(pdf);
    QVERIFY(pdf.pageCount() > 1);

    QWidget owner;
    console::ReportEngine engine(&owner, nullptr);
    QString dialog;
    int pages = 0;
    // The preview is modal: look at it once it is up, then close it.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        dialog = preview->windowTitle();
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
            pages = widget->pageCount();
        preview->reject();
    });
    print(engine);
    QCOMPARE(dialog, QStringLiteral("Zaključnica-otpremnica 8/24"));
    // The preview lays out the same pages as the PDF.
    QCOMPARE(pages, pdf.pageCount());
}

void TestPrint::printCommand_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected"); // in the PDF, or on err when refused
    for (const QString& b : TestDatabase::backends()) {
        const QByteArray p = b.toLatin1() + '/';
        QTest::newRow(p + "sales sheet") << b << QStringList{"12/24", "--pdf", "$PDF"} << 0
                                         << QStringList{"Zaključnica-otpremnica 12/24", "05.03.2024", "Staklo float 4 mm", "Za uplatu:", "38.00",
                                                        "Strana 1 od 1"};
        QTest::newRow(p + "work order") << b << QStringList{"--work-order", "12/24", "--pdf=$PDF"} << 0
                                        << QStringList{"Radni nalog", "Zaključnica-otpremnica 12/24", "Aluminijumski profil", "Strana 1 od 1"};
        QTest::newRow(p + "unknown number") << b << QStringList{"99/24", "--pdf", "$PDF"} << 1
                                            << QStringList{"Zaključnica broj „99/24“ ne postoji."};
        QTest::newRow(p + "no pdf file") << b << QStringList{"12/24"} << 2 << QStringList{"usage: vindra print"};
        QTest::newRow(p + "two numbers") << b << QStringList{"12/24", "13/24", "--pdf", "$PDF"} << 2 << QStringList{"usage: vindra print"};
    }
}

void TestPrint::printCommand()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    ModuleFixture f(backend);
    addSampleSheet(f);
    GlobalConsole = host::makeInterfaced<PrintingConsole>(f.console, &f.connection());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("izlaz.pdf"));
    args.replaceInStrings(QStringLiteral("$PDF"), pdf);

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(runPrintCommand(args, out, err), exitCode);
    const QString text = exitCode == 0 ? pdfText(pdf) : errText;
    for (const QString& e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" missing in:\n") + text));
    QCOMPARE(QFile::exists(pdf), exitCode == 0);
    // The command leaves the options unloaded and the sheet closed.
    QVERIFY(!f.dm->SalesheetZQ->isActive());
    QVERIFY(!f.dm->SalesheetItemZQ->isActive());
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
