// The sales sheet list over 100,000 sheets, driven through the real search
// panel and list frame: a search by number prefix (statement, fetch of every
// row and the client-side sort), the first screen of the unfiltered list (open
// and the grid's first paint, with the time until the rest has come in while
// the event loop runs), and paging down through it. Run:
// build/bin/bench_search (MariaDB rows need VINDRA_TEST_MARIADB).
#include "data/SalesheetDMUnit.h"
#include "support/BulkSheets.h"
#include "support/ModuleFixture.h"
#include "ui/SalesheetNavigatorUnit.h"
#include "ui/SalesheetViewerUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int sheetCount = 100000;

// Users 2..20 and partners 2..500 beside the fixture's own; sheet i is named
// "i/yy", so a prefix of two digits finds 1,111 sheets.
void fill(db::Connection& c)
{
    db::Connection::Transaction t(c);
    for (int u = 2; u <= 20; ++u)
        c.exec(QStringLiteral("INSERT INTO user (userid, username, firstname, lastname) VALUES (%1, 'u%1', 'Ime%1', 'Prezime%1')").arg(u));
    for (int p = 2; p <= 500; ++p)
        c.exec(QStringLiteral("INSERT INTO partner (partnerid, name, city) VALUES (%1, 'Partner %1 d.o.o.', 'Beograd')").arg(p));
    InsertBulkSheets(c, sheetCount);
    t.commit();
}

// One module with its frames per backend, filled once.
struct Module {
    explicit Module(const QString& backend) : fixture(backend)
    {
        fill(fixture.connection());
        viewer = std::make_unique<TSalesheetViewerForm>();
        viewer->resize(1000, 600);
        viewer->show();
        navigator = std::make_unique<TSalesheetNavigatorForm>();
        QApplication::processEvents();
    }
    void search(const QString& number)
    {
        navigator->SearchVLE->setValue(QStringLiteral("number"), number);
        navigator->FindButtonClick();
    }

    // The frames go before the data module they are bound to.
    ModuleFixture fixture;
    std::unique_ptr<TSalesheetViewerForm> viewer;
    std::unique_ptr<TSalesheetNavigatorForm> navigator;
};

std::map<QString, std::unique_ptr<Module>> modules;

Module* module(benchmark::State& state, const char* backend)
{
    const QString name = QString::fromLatin1(backend);
    if (name == QLatin1String("mariadb") && !qEnvironmentVariableIsSet("VINDRA_TEST_MARIADB")) {
        state.SkipWithError("VINDRA_TEST_MARIADB is not set");
        return nullptr;
    }
    // Only one module is connected as SalesheetDM at a time.
    for (auto it = modules.begin(); it != modules.end();)
        it = it->first == name ? std::next(it) : modules.erase(it);
    auto& m = modules[name];
    if (!m)
        m = std::make_unique<Module>(name);
    return m.get();
}

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Statement, fetch and sort of the sheets whose number begins with the prefix.
void SearchByNumberPrefix(benchmark::State& state, const char* backend, const char* prefix)
{
    Module* m = module(state, backend);
    if (!m)
        return;
    for (auto _ : state) {
        m->search(QString::fromLatin1(prefix));
        SalesheetDM->SalesheetZQ->fetchAll();
        benchmark::DoNotOptimize(SalesheetDM->SalesheetZQ->recordCount());
    }
    state.counters["rows"] = SalesheetDM->SalesheetZQ->recordCount();
}

// From the search button to the first painted screen of the whole list.
void FirstScreen(benchmark::State& state, const char* backend)
{
    Module* m = module(state, backend);
    if (!m)
        return;
    double search = 0, paint = 0, all = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        m->search(QString());
        search += ms(t);
        QElapsedTimer shown;
        shown.start();
        const QPixmap shot = m->viewer->DBG->viewport()->grab();
        paint += ms(shown);
        benchmark::DoNotOptimize(shot.cacheKey());
        // The rest comes in while the user looks at the first screen.
        state.PauseTiming();
        while (SalesheetDM->SalesheetZQ->isFetching())
            QApplication::processEvents();
        all += ms(t);
        state.ResumeTiming();
    }
    state.counters["rows"] = SalesheetDM->SalesheetZQ->recordCount();
    state.counters["open_ms"] = search / double(state.iterations());
    state.counters["paint_ms"] = paint / double(state.iterations());
    state.counters["all_rows_ms"] = all / double(state.iterations());
}

// One Page Down in the grid and the repaint of the screen it shows; the
// slowest page tells whether the scrolling stalls.
void PageDown(benchmark::State& state, const char* backend)
{
    Module* m = module(state, backend);
    if (!m)
        return;
    m->search(QString());
    SalesheetDM->SalesheetZQ->fetchAll();
    widgets::DbGrid* grid = m->viewer->DBG;
    grid->setFocus();
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(grid, Qt::Key_PageDown);
        const QPixmap shot = grid->viewport()->grab();
        slowest = std::max(slowest, ms(t));
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["current_row"] = SalesheetDM->SalesheetZQ->recNo();
    state.counters["slowest_ms"] = slowest;
}

BENCHMARK_CAPTURE(SearchByNumberPrefix, sqlite_12, "sqlite", "12")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(SearchByNumberPrefix, sqlite_1, "sqlite", "1")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(FirstScreen, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PageDown, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(SearchByNumberPrefix, mariadb_12, "mariadb", "12")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(SearchByNumberPrefix, mariadb_1, "mariadb", "1")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(FirstScreen, mariadb, "mariadb")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PageDown, mariadb, "mariadb")->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modules.clear();
    return 0;
}
