// The sheet list over 100,000 sheets: a live dataset opened, fetched and sorted
// on the client, against a bare forward-only QSqlQuery loop over the same
// statement. Run: build/bin/bench_dataset (MariaDB rows need VINDRA_TEST_MARIADB).
#include "data/SalesheetDMUnit.h"
#include "db/Query.h"
#include "support/BulkSheets.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr int sheetCount = 100000;

// Heap bytes in use: what the open dataset holds, unlike the resident size,
// which keeps memory the allocator has not returned.
double heapMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void fill(db::Connection& c)
{
    db::Connection::Transaction t(c);
    for (int u = 1; u <= 20; ++u)
        c.exec(QStringLiteral("INSERT INTO user (userid, username, firstname, lastname) VALUES (%1, 'u%1', 'Ime%1', 'Prezime%1')").arg(u));
    for (int p = 1; p <= 500; ++p)
        c.exec(QStringLiteral("INSERT INTO partner (partnerid, name, address, zip, city, code, number, email) VALUES "
                              "(%1, 'Partner %1 d.o.o.', 'Ulica %1', '11000', 'Beograd', 'PIB%1', '011-%1', 'p%1@primer.rs')").arg(p));
    // Rows in batches of 500: one statement each, on both servers.
    InsertBulkSheets(c, sheetCount);
    t.commit();
}

struct Fixture {
    explicit Fixture(const QString& backend) : database(backend, true)
    {
        if (!database.isOpen())
            throw db::Error(database.error());
        fill(database.connection());
        // A database in use has its log folded back into the file.
        if (database.connection().dialect().backend() == db::Backend::SQLite)
            database.connection().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    TestDatabase database;
};

// Filled once per backend, dropped before the application object goes.
std::map<QString, std::unique_ptr<Fixture>> fixtures;

Fixture& fixture(const QString& backend)
{
    auto& f = fixtures[backend];
    if (!f)
        f = std::make_unique<Fixture>(backend);
    return *f;
}

void OpenSheetList(benchmark::State& state, const char* backend)
{
    if (QLatin1String(backend) == QLatin1String("mariadb") && !qEnvironmentVariableIsSet("VINDRA_TEST_MARIADB")) {
        state.SkipWithError("VINDRA_TEST_MARIADB is not set");
        return;
    }
    Fixture& f = fixture(QString::fromLatin1(backend));
    TSalesheetDM dm;
    dm.SetZConnection(&f.database.connection());
    double held = 0;
    dm.SalesheetZQ->setConnection(&f.database.connection());
    // One untimed round, so that both this and the bare loop meet warm caches.
    dm.SalesheetZQ->open();
    for (auto _ : state) {
        dm.SalesheetZQ->close();
        const double before = heapMiB();
        dm.SalesheetZQ->open();
        dm.SalesheetZQ->setSortedFields(QStringLiteral("documentdate DESC, salesheetid DESC"));
        dm.SalesheetZQ->first();
        held = heapMiB() - before;
        benchmark::DoNotOptimize(dm.SalesheetZQ->recordCount());
    }
    state.counters["rows"] = dm.SalesheetZQ->recordCount();
    state.counters["dataset_MiB"] = held;
}

void BareLoop(benchmark::State& state, const char* backend)
{
    if (QLatin1String(backend) == QLatin1String("mariadb") && !qEnvironmentVariableIsSet("VINDRA_TEST_MARIADB")) {
        state.SkipWithError("VINDRA_TEST_MARIADB is not set");
        return;
    }
    Fixture& f = fixture(QString::fromLatin1(backend));
    const QString sql = TSalesheetDM::SalesheetSelectLines().join(QLatin1Char('\n'));
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q(f.database.connection().database());
        q.setForwardOnly(true);
        q.exec(sql);
        const int columns = q.record().count();
        rows = 0;
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK_CAPTURE(OpenSheetList, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BareLoop, sqlite, "sqlite")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(OpenSheetList, mariadb, "mariadb")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BareLoop, mariadb, "mariadb")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtures.clear();
    return 0;
}
