// The host's pickers over 10,000 products: opening the dialog (one read of the
// table) and the filtering that follows every key the user types.
#include "console/pickers/ProductPicker.h"
#include "support/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <memory>

namespace {

constexpr int productCount = 10000;

TestDatabase& database()
{
    static std::unique_ptr<TestDatabase> tdb = [] {
        auto t = std::make_unique<TestDatabase>(QStringLiteral("sqlite"), true);
        db::Connection& c = t->connection();
        db::Connection::Transaction tx(c);
        for (int i = 1; i <= productCount; ++i)
            c.execute(QStringLiteral("INSERT INTO product (name, price, tax, unit) VALUES (:n, :p, 20, 'm2')"),
                      {{QStringLiteral("n"), QStringLiteral("Staklo float %1 mm, serija %2").arg(i % 12 + 3).arg(i)},
                       {QStringLiteral("p"), 100.0 + i}});
        tx.commit();
        return t;
    }();
    return *tdb;
}

void BM_PickerOpens(benchmark::State& state)
{
    TestDatabase& tdb = database();
    for (auto _ : state) {
        auto dialog = console::ProductPicker::create(tdb.connection());
        dialog->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog->visibleRowCount());
    }
}
BENCHMARK(BM_PickerOpens)->Unit(benchmark::kMillisecond);

// One key: the filter over all rows, the first row made current, the view told.
void BM_PickerFiltersOneKey(benchmark::State& state)
{
    TestDatabase& tdb = database();
    auto dialog = console::ProductPicker::create(tdb.connection());
    dialog->show();
    QApplication::processEvents();
    const QStringList steps{QStringLiteral("s"), QStringLiteral("se"), QStringLiteral("ser"), QStringLiteral("seri"),
                            QStringLiteral("serija 7"), QStringLiteral("serija 77"), QString()};
    qsizetype i = 0;
    for (auto _ : state) {
        dialog->searchEdit()->setText(steps[i++ % steps.size()]);
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog->visibleRowCount());
    }
}
BENCHMARK(BM_PickerFiltersOneKey)->Unit(benchmark::kMillisecond);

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
