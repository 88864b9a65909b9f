// Saving an item and refreshing the totals of a large sheet: 300 items, each
// expanded into 5 sub-items, on the SQLite file database and on the MariaDB
// server of VINDRA_TEST_MARIADB. Each operation is measured twice: as the data
// module does it, and as a literal one-statement-per-row reading of the rules
// (kept below as the reference). The counter "statements" is what one
// operation sends to the database.
#include "data/SalesheetDMUnit.h"
#include "support/ModuleFixture.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kItems = 300;
const char* const kFormulas[] = {
    "{ŠIRINA}*{VISINA}*{KOLICINA}",
    "UPPER[{ŠIRINA}*3]+1",
    "CUSTOMROUND[{VISINA}*{KOLICINA};0.3]",
    "({ŠIRINA}+{VISINA})*2*{KOLICINA}",
    "RANGES([{POVRŠINA}],[0.5;1;2],[1;2;3;4])*{KOLICINA}",
};

// The sheet, opened as the detail form opens it.
class LargeSheet {
public:
    explicit LargeSheet(const QString& backend) : f(backend)
    {
        if (!f.database.isOpen())
            return;
        db::Connection& c = f.connection();
        sheet = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 15));
        db::Connection::Transaction t(c);
        std::vector<qint64> materials;
        std::vector<qint64> products;
        for (int m = 0; m < 5; ++m) {
            c.exec(QStringLiteral("INSERT INTO product (name, price, tax) VALUES (:n, :p, 20)"),
                   {{QStringLiteral("n"), QStringLiteral("Materijal %1").arg(m)}, {QStringLiteral("p"), 1.25 + m}});
            products.push_back(c.scalar(QStringLiteral("SELECT MAX(productid) FROM product")).toLongLong());
            c.exec(QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula) VALUES (10, :p, :f)"),
                   {{QStringLiteral("p"), products.back()}, {QStringLiteral("f"), QString::fromUtf8(kFormulas[m])}});
            materials.push_back(c.scalar(QStringLiteral("SELECT MAX(salesheetitemmaterialid) FROM salesheetitemmaterial")).toLongLong());
        }
        c.exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid, area) VALUES (10, 0.5)"));
        for (int i = 0; i < kItems; ++i) {
            const qint32 item = f.addItem(sheet, 50 + (i % 37) * 5, 40 + (i % 23) * 7, 1 + i % 4, 10, 20);
            items.push_back(item);
            for (int m = 0; m < 5; ++m)
                c.exec(QStringLiteral("INSERT INTO salesheetsubitem (parentid, productid, quantity, salesheetid, formulaid) "
                                      "VALUES (:i, :p, 0, :s, :m)"),
                       {{QStringLiteral("i"), item}, {QStringLiteral("p"), products[size_t(m)]},
                        {QStringLiteral("s"), sheet}, {QStringLiteral("m"), materials[size_t(m)]}});
        }
        t.commit();
        ready = open();
    }

    // A data module of its own, as when the user opens the sheet anew; it has
    // not evaluated any formula yet.
    bool open()
    {
        f.dm = std::make_unique<TSalesheetDM>();
        f.dm->SetZConnection(&f.connection());
        SalesheetDM = f.dm.get();
        TSalesheetDM& dm = *f.dm;
        dm.UnLoadOptions();
        dm.LoadOptions();
        dm.SalesheetZQ->setConnection(&f.connection());
        dm.SalesheetZQ->open();
        dm.SalesheetZQ->locate(QStringLiteral("salesheetid"), sheet);
        dm.DocumentItemsOpen();
        return dm.SalesheetItemZQ->recordCount() == kItems;
    }

    ModuleFixture f;
    qint32 sheet = 0;
    std::vector<qint32> items;
    bool ready = false;
};

// --- The reference: the rules read literally, one statement per row. ---

void LiteralPrepareSubitems(TSalesheetDM& dm)
{
    db::Connection& c = *dm.connection();
    struct Sub {
        qint64 id, parent, formula;
    };
    std::vector<Sub> subs;
    {
        QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM salesheetsubitem WHERE salesheetid = :s"),
                             {{QStringLiteral("s"), dm.SalesheetZQsalesheetid->asInteger()}});
        while (q.next())
            subs.push_back({q.value(QStringLiteral("salesheetsubitemid")).toLongLong(), q.value(QStringLiteral("parentid")).toLongLong(),
                            q.value(QStringLiteral("formulaid")).toLongLong()});
    }
    db::Query& items = *dm.SalesheetItemZQ;
    const db::DataSet::Bookmark b = items.bookmark();
    items.disableControls();
    for (const Sub& s : subs) {
        // Every move computes the item's fields, each with its own material query.
        if (!items.locate(QStringLiteral("salesheetitemid"), s.parent))
            continue;
        QSqlQuery m = c.exec(QStringLiteral("SELECT * FROM salesheetitemmaterial WHERE salesheetitemmaterialid = :id"),
                             {{QStringLiteral("id"), s.formula}});
        if (!m.next())
            continue;
        const double q = dm.ComputeFormula(m.value(QStringLiteral("formula")).toString(), dm.SalesheetItemZQwidth->asDouble(),
                                           dm.SalesheetItemZQheight->asDouble(), dm.SalesheetItemZQarea->asDouble(),
                                           dm.SalesheetItemZQquantity->asDouble());
        c.execute(QStringLiteral("UPDATE salesheetsubitem SET quantity = :quan WHERE salesheetsubitemid = :id"),
                  {{QStringLiteral("quan"), q}, {QStringLiteral("id"), s.id}});
    }
    items.gotoBookmark(b);
    items.enableControls();
}

void LiteralForceDetailSumRefresh(TSalesheetDM& dm)
{
    db::Query& items = *dm.SalesheetItemZQ;
    dm.TotalAmount = 0;
    dm.TotalWithTax = 0;
    const db::DataSet::Bookmark b = items.bookmark();
    items.disableControls();
    // The module's calculation outside a save or refresh queries once per record.
    for (items.first(); !items.eof(); items.next()) {
        dm.TotalAmount += dm.SalesheetItemZQarea->asDouble() * dm.SalesheetItemZQprice->asDouble();
        dm.TotalWithTax += dm.SalesheetItemZQarea->asDouble() * dm.SalesheetItemZQtaxedprice->asDouble();
    }
    items.gotoBookmark(b);
    items.enableControls();
    dm.AmountDue = dm.TotalWithTax - dm.SalesheetZQadvpayment->asDouble();
}

// --- The measured operations. ---

// One save of the item in the middle of the sheet, its quantity alternating so
// that its sub-items change every time.
void SaveOneItem(LargeSheet& s, int round)
{
    TSalesheetDM& dm = *s.f.dm;
    dm.SalesheetItemZQ->locate(QStringLiteral("salesheetitemid"), s.items[kItems / 2]);
    dm.SalesheetItemZQ->edit();
    dm.SalesheetItemZQquantity->setValue(double(2 + round % 2));
    dm.SalesheetItemZQ->post();
}

enum class Operation { SaveItem, FreshSave, Refresh };

void Run(benchmark::State& state, const QString& backend, Operation op, bool literal)
{
    if (backend == QLatin1String("mariadb") && qEnvironmentVariableIsEmpty("VINDRA_TEST_MARIADB")) {
        state.SkipWithError("VINDRA_TEST_MARIADB is not set");
        return;
    }
    LargeSheet s(backend);
    if (!s.ready) {
        state.SkipWithError(qPrintable(s.f.database.error()));
        return;
    }
    const auto useLiteral = [&] {
        if (!literal)
            return;
        TSalesheetDM& dm = *s.f.dm;
        dm.SalesheetItemZQ->afterPost = [&dm](db::DataSet&) {
            LiteralPrepareSubitems(dm);
            LiteralForceDetailSumRefresh(dm);
        };
    };
    useLiteral();
    // The first save brings every quantity (and stored price) up to date; the
    // loop measures the saves that follow.
    int round = 0;
    SaveOneItem(s, round++);
    db::Connection& c = s.f.connection();
    qint64 statements = 0;
    for (auto _ : state) {
        if (op == Operation::FreshSave) {
            state.PauseTiming();
            s.open();
            useLiteral();
            state.ResumeTiming();
        }
        const qint64 before = c.statementCount();
        if (op != Operation::Refresh)
            SaveOneItem(s, round++);
        else if (literal)
            LiteralForceDetailSumRefresh(*s.f.dm);
        else
            s.f.dm->ForceDetailSumRefresh();
        statements += c.statementCount() - before;
    }
    state.counters["statements"] = benchmark::Counter(double(statements), benchmark::Counter::kAvgIterations);
    QCoreApplication::removePostedEvents(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const char* backend : {"sqlite", "mariadb"}) {
        const QString b = QString::fromLatin1(backend);
        const auto add = [&](const char* name, Operation op, bool literal) {
            benchmark::RegisterBenchmark((std::string(name) + "/" + backend).c_str(),
                                         [=](benchmark::State& st) { Run(st, b, op, literal); })
                ->Unit(benchmark::kMillisecond);
        };
        add("SaveItem", Operation::SaveItem, false);
        add("SaveItemLiteral", Operation::SaveItem, true);
        add("SaveItemFreshDataModule", Operation::FreshSave, false);
        add("ForceDetailSumRefresh", Operation::Refresh, false);
        add("ForceDetailSumRefreshLiteral", Operation::Refresh, true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
