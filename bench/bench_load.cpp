// Many workstations at once, as the load test runs them: worker processes that
// make sheets with items through the sheet commands, take them over and make
// their work orders, all at the same time on one database. Reports work orders
// made per second and the transactions run again per work order (another
// workstation stood in the way), and fails a run whose database is not sound.
// Run: build/bin/bench_load (MariaDB rows need VINDRA_TEST_MARIADB).
#include "support/LoadRun.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void Load(benchmark::State& state, const char* backend)
{
    const QString name = QString::fromLatin1(backend);
    if (name == QLatin1String("mariadb") && !qEnvironmentVariableIsSet("VINDRA_TEST_MARIADB")) {
        state.SkipWithError("VINDRA_TEST_MARIADB is not set");
        return;
    }
    const int workers = int(state.range(0));
    const int sheetsPerWorker = int(state.range(1));
    int errands = 0, refusals = 0;
    qint64 retries = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TestDatabase tdb(name, true);
        if (!tdb.isOpen()) {
            state.SkipWithError(tdb.error().toUtf8().constData());
            return;
        }
        SeedLoadDatabase(tdb.connection());
        state.ResumeTiming();
        const LoadOutcome outcome = RunLoad(tdb.url(), workers, sheetsPerWorker);
        state.SetIterationTime(outcome.seconds);
        state.PauseTiming();
        const QStringList problems = CheckLoadDatabase(tdb.connection()) + outcome.failures;
        if (!problems.isEmpty()) {
            state.SkipWithError(problems.join(u'\n').toUtf8().constData());
            return;
        }
        errands += outcome.errandsMade;
        refusals += int(outcome.refusals.size());
        retries += outcome.retries;
        seconds += outcome.seconds;
        state.ResumeTiming();
    }
    state.counters["work_orders_per_s"] = seconds > 0 ? errands / seconds : 0;
    state.counters["retries_per_work_order"] = errands > 0 ? double(retries) / errands : 0;
    state.counters["refusals"] = refusals;
    state.counters["work_orders"] = errands;
}

BENCHMARK_CAPTURE(Load, sqlite, "sqlite")->Args({4, 25})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Load, mariadb, "mariadb")->Args({8, 25})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
