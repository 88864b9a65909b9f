// Printing a sales sheet of 500 items with 2,500 sub-items on SQLite: the
// print buttons' path (prepare the print datasets, lay the document out and
// write its PDF) for the sales sheet and for the work order, and the whole
// `vindra print` command, which also opens the sheet as the detail form does.
// Run: build/bin/bench_print
#include "console/report/ReportEngine.h"
#include "console/report/ReportService.h"
#include "commands/PrintCommand.h"
#include "data/ReportArguments.h"
#include "data/SalesheetDMUnit.h"
#include "data/GlobalConsole.h"
#include "support/ModuleFixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

namespace {

constexpr int itemCount = 500;
constexpr int subItemsPerItem = 5;

// The fixture's scripted services, and the real report service.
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

struct Sheet {
    Sheet() : module(QStringLiteral("sqlite"))
    {
        db::Connection& c = module.connection();
        db::Connection::Transaction t(c);
        for (int m = 0; m < subItemsPerItem; ++m)
            c.exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (%1, 'Materijal %1', 1.5, 20)").arg(100 + m));
        id = module.addSheet(QStringLiteral("500/24"), QDate(2024, 3, 5), QStringLiteral("1"));
        for (int i = 0; i < itemCount; ++i) {
            const qint32 item = module.addItem(id, 50 + i % 150, 40 + i % 90, 1 + i % 4, i % 2 ? 10 : 11, 12.5);
            for (int m = 0; m < subItemsPerItem; ++m)
                c.exec(QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid) VALUES (%1, %2, %3, %4)")
                           .arg(item).arg(100 + m).arg(0.5 + m).arg(id));
        }
        t.commit();
    }

    // As the detail form holds the sheet once it is open.
    void open()
    {
        TSalesheetDM& dm = *module.dm;
        dm.LoadOptions();
        dm.SalesheetZQ->setConnection(&module.connection());
        dm.SalesheetZQ->open();
        dm.SalesheetZQ->locate(QStringLiteral("salesheetid"), id);
        dm.DocumentItemsOpen();
        dm.ForceDetailSumRefresh();
    }

    ModuleFixture module;
    qint32 id = 0;
};

void PrintButton(benchmark::State& state, bool workOrder)
{
    Sheet sheet;
    sheet.open();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    db::Connection& c = sheet.module.connection();
    const qint64 before = c.statementCount();
    int pages = 0;
    for (auto _ : state) {
        console::ReportEngine engine(nullptr, &c, pdf);
        if (workOrder)
            PrintSaleSheetWorkErrand(*sheet.module.dm, engine);
        else
            PrintSaleSheetDocument(*sheet.module.dm, engine);
        pages = engine.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["statements"] = double(c.statementCount() - before) / double(state.iterations());
}

void PrintCommand(benchmark::State& state, bool workOrder)
{
    Sheet sheet;
    GlobalConsole = host::makeInterfaced<PrintingConsole>(sheet.module.console, &sheet.module.connection());
    QTemporaryDir dir;
    QStringList args{QStringLiteral("500/24"), QStringLiteral("--pdf"), dir.filePath(QStringLiteral("bench.pdf"))};
    if (workOrder)
        args << QStringLiteral("--work-order");
    for (auto _ : state) {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        if (runPrintCommand(args, out, err) != 0) {
            state.SkipWithError(qPrintable(errText));
            break;
        }
    }
}

BENCHMARK_CAPTURE(PrintButton, salesSheet, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PrintButton, workOrder, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PrintCommand, salesSheet, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PrintCommand, workOrder, true)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
