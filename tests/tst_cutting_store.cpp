#include "cutting/Optimiser.h"
#include "cutting/PlanChecker.h"
#include "data/CuttingStore.h"
#include "db/Error.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// A shop with float glass cut from sheets and a handle that is not, a sheet
// 12/24 with glass, a handle and glass again, and its work order 001/24.
struct Shop {
    db::Connection& c;
    qint64 glass = 0;
    qint64 handle = 0;
    qint64 items[3] = {};

    explicit Shop(db::Connection& conn) : c(conn)
    {
        c.execute(QStringLiteral("INSERT INTO partner (name) VALUES ('Kupac')"));
        c.execute(QStringLiteral("INSERT INTO user (username) VALUES ('ana')"));
        glass = c.exec(QStringLiteral("INSERT INTO product (name) VALUES ('Float 4 mm')")).lastInsertId().toLongLong();
        handle = c.exec(QStringLiteral("INSERT INTO product (name) VALUES ('Ručka')")).lastInsertId().toLongLong();
        c.execute(QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, docname, status) "
                                 "VALUES ('2024-03-05', 1, 1, '12/24', '2')"));
        const qint64 sheet = c.scalar(QStringLiteral("SELECT salesheetid FROM salesheet")).toLongLong();
        const struct {
            qint64 product;
            double w, h, q;
        } lines[] = {{glass, 120.55, 80, 2.5}, {handle, 10, 10, 4}, {glass, 50, 40, 1}};
        for (int i = 0; i < 3; ++i)
            items[i] = c.exec(QStringLiteral("INSERT INTO salesheetitem (salesheetid, width, height, quantity, "
                                             "productid, price) VALUES (:s, :w, :h, :q, :p, 10)"),
                            {{QStringLiteral("s"), sheet}, {QStringLiteral("w"), lines[i].w},
                                {QStringLiteral("h"), lines[i].h}, {QStringLiteral("q"), lines[i].q},
                                {QStringLiteral("p"), lines[i].product}})
                           .lastInsertId()
                           .toLongLong();
        c.execute(QStringLiteral("INSERT INTO errand (comment, erranddate, errandtype, number, status) "
                                 "VALUES ('Zaključnica-otpremnica 12/24', '2024-03-06', 'R', '001/24', 'p')"));
    }

    int quantityOf(qint64 stockId) const
    {
        const QVariant v = c.scalar(QStringLiteral("SELECT quantity FROM cuttingstock WHERE cuttingstockid = :id"),
            {{QStringLiteral("id"), stockId}});
        return v.isNull() ? -2 : v.toInt();
    }
};

} // namespace

class TestCuttingStore : public QObject {
    Q_OBJECT

private slots:
    void settingsRoundTrip_data() { TestDatabase::addBackends(); }
    void settingsRoundTrip();
    void errandPieces_data() { TestDatabase::addBackends(); }
    void errandPieces();
    void errandRefusals_data() { TestDatabase::addBackends(); }
    void errandRefusals();
    void acceptTakesStockAndKeepsOffcuts_data() { TestDatabase::addBackends(); }
    void acceptTakesStockAndKeepsOffcuts();
    void acceptRefusedWhenStockIsGone_data() { TestDatabase::addBackends(); }
    void acceptRefusedWhenStockIsGone();
    void saveProductReplacesTheStock_data() { TestDatabase::addBackends(); }
    void saveProductReplacesTheStock();
};

void TestCuttingStore::settingsRoundTrip()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Shop shop(tdb.connection());
    CuttingStore store(tdb.connection());
    bool cut = true;
    const cutting::Settings defaults = store.settings(shop.glass, &cut);
    QVERIFY(!cut);
    QCOMPARE(defaults.trim, 20);

    cutting::Settings s;
    s.trim = 15;
    s.kerf = 3;
    s.minStrip = 12;
    s.allowRotation = false;
    s.stages = 2;
    s.minOffcut = 250;
    s.timeLimitSeconds = 1.5;
    store.saveSettings(shop.glass, s);
    s.kerf = 4;
    store.saveSettings(shop.glass, s);
    const cutting::Settings back = store.settings(shop.glass, &cut);
    QVERIFY(cut);
    QCOMPARE(back.trim, 15);
    QCOMPARE(back.kerf, 4);
    QCOMPARE(back.minStrip, 12);
    QCOMPARE(back.allowRotation, false);
    QCOMPARE(back.stages, 2);
    QCOMPARE(back.minOffcut, 250);
    QCOMPARE(back.timeLimitSeconds, 1.5);
    QCOMPARE(tdb.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM cuttingsettings")).toInt(), 1);

    s.stages = 4;
    QVERIFY_THROWS_EXCEPTION(db::Error, store.saveSettings(shop.glass, s));
    store.saveStock(shop.glass, {0, 3210, 2250, -1, false, {}});
    store.removeSettings(shop.glass);
    QVERIFY(!(store.settings(shop.glass, &cut), cut));
    QVERIFY(store.stock(shop.glass).isEmpty());
}

void TestCuttingStore::errandPieces()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Shop shop(tdb.connection());
    CuttingStore store(tdb.connection());
    cutting::Settings s;
    s.trim = 10;
    store.saveSettings(shop.glass, s);
    const qint64 sheets = store.saveStock(shop.glass, {0, 3210, 2250, -1, false, QStringLiteral("Float")});
    const qint64 offcut = store.saveStock(shop.glass, {0, 1000, 800, 1, true, {}});
    store.saveStock(shop.glass, {0, 2000, 1000, 0, false, QStringLiteral("none left")});

    const std::vector<CuttingOrderPart> parts = store.errandParts(QStringLiteral("001/24"));
    QCOMPARE(parts.size(), size_t(1));
    const CuttingOrderPart& part = parts[0];
    QCOMPARE(part.productId, shop.glass);
    QCOMPARE(part.product, QStringLiteral("Float 4 mm"));
    QCOMPARE(part.job.settings.trim, 10);
    // The item's own size in millimetres, the quantity up to whole panes.
    QCOMPARE(part.job.pieces.size(), size_t(2));
    QCOMPARE(part.job.pieces[0].width, 1206);
    QCOMPARE(part.job.pieces[0].height, 800);
    QCOMPARE(part.job.pieces[0].quantity, 3);
    QCOMPARE(part.job.pieces[0].label, std::string("12/24 poz. 1"));
    QCOMPARE(part.job.pieces[1].label, std::string("12/24 poz. 3"));
    QCOMPARE(part.sources[1].itemId, shop.items[2]);
    QCOMPARE(part.sources[1].position, 3);
    QCOMPARE(part.sources[1].sheet, QStringLiteral("12/24"));
    QCOMPARE(part.sources[1].partner, QStringLiteral("Kupac"));
    // Offcuts first; a size with none left is no stock.
    QCOMPARE(part.job.stock.size(), size_t(2));
    QVERIFY(part.job.stock[0].offcut);
    QCOMPARE(part.stockIds[0], offcut);
    QCOMPARE(part.stockIds[1], sheets);
    QCOMPARE(part.job.stock[1].count, -1);

    // A work order linked to its sheet is found by the link, whatever its comment says.
    db::Connection& c = tdb.connection();
    const qint64 errand = c.exec(QStringLiteral("INSERT INTO errand (comment, erranddate, errandtype, number, status) "
                                                "VALUES ('drugi', '2024-03-07', 'R', '002/24', 'p')"))
                              .lastInsertId()
                              .toLongLong();
    c.execute(QStringLiteral("INSERT INTO salesheeterrand (salesheetid, errandid) VALUES (1, :e)"),
        {{QStringLiteral("e"), errand}});
    const std::vector<CuttingOrderPart> linked = store.errandParts(QStringLiteral("002/24"));
    QCOMPARE(linked.size(), size_t(1));
    QCOMPARE(linked[0].job.pieces.size(), size_t(2));
    QCOMPARE(linked[0].sources[0].sheet, QStringLiteral("12/24"));
}

void TestCuttingStore::errandRefusals()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Shop shop(tdb.connection());
    CuttingStore store(tdb.connection());
    const auto message = [&](const QString& number) {
        try {
            store.errandParts(number);
        } catch (const db::Error& e) {
            return e.message();
        }
        return QString();
    };
    QVERIFY(message(QStringLiteral("999/24")).contains(QStringLiteral("ne postoji")));
    QVERIFY(message(QStringLiteral("001/24")).contains(QStringLiteral("nema proizvoda koji se seku")));
    store.saveSettings(shop.glass, {});
    QVERIFY(message(QStringLiteral("001/24")).contains(QStringLiteral("nema table na zalihi")));
}

void TestCuttingStore::acceptTakesStockAndKeepsOffcuts()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Shop shop(tdb.connection());
    CuttingStore store(tdb.connection());
    cutting::Settings settings;
    settings.trim = 20;
    settings.minOffcut = 300;
    store.saveSettings(shop.glass, settings);
    const qint64 sheets = store.saveStock(shop.glass, {0, 2000, 1000, 5, false, {}});
    const qint64 offcut = store.saveStock(shop.glass, {0, 1300, 900, 1, true, {}});
    CuttingOrderPart part = store.errandParts(QStringLiteral("001/24"))[0];
    part.job.settings.maxIterations = 200;
    const cutting::Plan plan = cutting::optimise(part.job);
    QVERIFY(cutting::checkPlan(part.job, plan).empty());
    int fullSheets = 0, offcuts = 0;
    for (const cutting::SheetPlan& s : plan.sheets) {
        fullSheets += !s.offcut;
        offcuts += int(s.offcuts.size());
    }
    QVERIFY(plan.sheets[0].offcut);
    QVERIFY(fullSheets >= 1);
    QVERIFY(offcuts >= 1);

    store.acceptPlan(part, plan);
    QCOMPARE(shop.quantityOf(sheets), 5 - fullSheets);
    QCOMPARE(shop.quantityOf(offcut), -2);
    const QVector<CuttingStockRow> rows = store.stock(shop.glass);
    int kept = 0;
    for (const CuttingStockRow& r : rows)
        kept += r.offcut ? r.quantity : 0;
    QCOMPARE(kept, offcuts);
}

void TestCuttingStore::acceptRefusedWhenStockIsGone()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Shop shop(tdb.connection());
    CuttingStore store(tdb.connection());
    store.saveSettings(shop.glass, {});
    const qint64 offcut = store.saveStock(shop.glass, {0, 1300, 900, 1, true, {}});
    const qint64 sheets = store.saveStock(shop.glass, {0, 1500, 1000, 5, false, {}});
    CuttingOrderPart part = store.errandParts(QStringLiteral("001/24"))[0];
    part.job.settings.maxIterations = 100;
    const cutting::Plan plan = cutting::optimise(part.job);

    // Another workstation took the sheets meanwhile.
    std::unique_ptr<db::Connection> other = tdb.openAnother();
    other->execute(QStringLiteral("UPDATE cuttingstock SET quantity = 0 WHERE cuttingstockid = :id"),
        {{QStringLiteral("id"), sheets}});
    QVERIFY_THROWS_EXCEPTION(db::Error, store.acceptPlan(part, plan));
    // All or nothing: the offcut is still there, no new offcut was added.
    QCOMPARE(shop.quantityOf(offcut), 1);
    QCOMPARE(tdb.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM cuttingstock")).toInt(), 2);
}

void TestCuttingStore::saveProductReplacesTheStock()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    Shop shop(tdb.connection());
    CuttingStore store(tdb.connection());
    QCOMPARE(store.summary(shop.glass), QString());

    cutting::Settings s;
    s.trim = 15;
    s.stages = 2;
    s.allowRotation = false;
    store.saveProduct(shop.glass, true, s,
        {{0, 3210, 2250, -1, false, {}}, {0, 2000, 1000, 4, false, {}}, {0, 900, 600, 1, true, QStringLiteral("ostatak")}});
    QVector<CuttingStockRow> rows = store.stock(shop.glass);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(store.summary(shop.glass),
        QStringLiteral("Table: 2000 x 1000 (4), 3210 x 2250 (neograničeno); ostataka: 1; rub 15 mm, 2 faze, "
                       "bez okretanja"));

    // The page's rows as they stand: one changed, one gone, one new.
    const qint64 big = rows[2].id;
    QCOMPARE(rows[2].width, 3210);
    rows[2].quantity = 7;
    rows.removeAt(1);
    rows.push_back({0, 1500, 800, 1, true, {}});
    store.saveProduct(shop.glass, true, s, rows);
    const QVector<CuttingStockRow> back = store.stock(shop.glass);
    QCOMPARE(back.size(), 3);
    QCOMPARE(back[0].width, 900);
    QCOMPARE(back[1].width, 1500);
    QVERIFY(back[1].offcut);
    QCOMPARE(back[2].id, big);
    QCOMPARE(back[2].quantity, 7);

    // A bad row refuses the whole page: the settings stay as they were too.
    s.trim = 30;
    rows.push_back({0, 0, 500, 1, true, {}});
    QVERIFY_THROWS_EXCEPTION(db::Error, store.saveProduct(shop.glass, true, s, rows));
    QCOMPARE(store.settings(shop.glass).trim, 15);
    QCOMPARE(store.stock(shop.glass).size(), 3);

    // No longer cut from sheets: nothing of it stays.
    store.saveProduct(shop.glass, false, s, rows);
    bool cut = true;
    store.settings(shop.glass, &cut);
    QVERIFY(!cut);
    QCOMPARE(tdb.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM cuttingstock")).toInt(), 0);
    QCOMPARE(store.summary(shop.glass), QString());
}

QTEST_GUILESS_MAIN(TestCuttingStore)
#include "tst_cutting_store.moc"
