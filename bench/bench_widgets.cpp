// The data-aware grid on a large dataset: the first screen, following a jump
// of the current record, and the model reset an append causes.
#include "db/Query.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRows = 100000;

db::MemDataSet& largeDataSet()
{
    static std::unique_ptr<db::MemDataSet> ds = [] {
        auto d = std::make_unique<db::MemDataSet>(QVector<db::FieldDef>{
            {.name = "id", .type = db::FieldType::Id, .label = "Šifra"},
            {.name = "docname", .type = db::FieldType::String, .size = 20, .label = "Ime"},
            {.name = "amount", .type = db::FieldType::Double, .label = "Iznos", .displayFormat = "0.00"},
            {.name = "documentdate", .type = db::FieldType::Date, .label = "Datum"},
            {.name = "comment", .type = db::FieldType::String, .size = 100, .label = "Komentar"},
        });
        d->disableControls();
        for (int i = 0; i < kRows; ++i) {
            d->append();
            d->field("id").setValue(i + 1);
            d->field("docname").setValue(QStringLiteral("Z-%1").arg(i + 1));
            d->field("amount").setValue(i * 1.25);
            d->field("documentdate").setValue(QDate(2024, 1, 1).addDays(i % 365));
            d->field("comment").setValue(QStringLiteral("stavka %1").arg(i));
            d->post();
        }
        d->enableControls();
        d->first();
        return d;
    }();
    return *ds;
}

// A new grid over the dataset, laid out and painted once.
void BM_GridFirstScreen(benchmark::State& state)
{
    db::DataSource source(&largeDataSet());
    for (auto _ : state) {
        widgets::DbGrid grid;
        grid.resize(900, 600);
        grid.setDataSource(&source);
        const QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}
BENCHMARK(BM_GridFirstScreen)->Unit(benchmark::kMillisecond);

// The dataset jumps to a far record: the grid follows and paints that screen.
void BM_GridFollowsAJump(benchmark::State& state)
{
    db::MemDataSet& ds = largeDataSet();
    db::DataSource source(&ds);
    widgets::DbGrid grid;
    grid.resize(900, 600);
    grid.setDataSource(&source);
    auto* rng = QRandomGenerator::global();
    for (auto _ : state) {
        ds.setRecNo(rng->bounded(kRows));
        const QPixmap shot = grid.viewport()->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    ds.first();
}
BENCHMARK(BM_GridFollowsAJump)->Unit(benchmark::kMillisecond);

// Append and cancel each reset the model; the grid restores its columns and cursor.
void BM_GridAppendAndCancel(benchmark::State& state)
{
    db::MemDataSet& ds = largeDataSet();
    db::DataSource source(&ds);
    widgets::DbGrid grid;
    grid.resize(900, 600);
    grid.setDataSource(&source);
    for (auto _ : state) {
        ds.append();
        ds.cancel();
    }
}
BENCHMARK(BM_GridAppendAndCancel)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
