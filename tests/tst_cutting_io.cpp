#include "cutting/Optimiser.h"
#include "cutting/PlanChecker.h"
#include "data/CuttingCsv.h"
#include "data/CuttingJson.h"
#include "ui/CuttingPlanPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace cutting;

class TestCuttingIo : public QObject {
    Q_OBJECT

private slots:
    void readsCsv_data();
    void readsCsv();
    void refusesCsv_data();
    void refusesCsv();
    void sheetSize_data();
    void sheetSize();
    void jsonGivesThePlanBack();
    void printsOnePagePerSheetAndASummary();
    void cutTexts_data();
    void cutTexts();
};

void TestCuttingIo::readsCsv_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("label");
    QTest::newRow("plain") << "1000,500,2\n300,200,1\n" << 2 << 1000 << 500 << 2 << "";
    QTest::newRow("heading and label") << "width,height,quantity,label\n1000,500,2,12/24 poz. 1\n" << 1 << 1000 << 500
                                       << 2 << "12/24 poz. 1";
    QTest::newRow("quoted label with comma") << "1000,500,1,\"Petrović, izlog\"\n" << 1 << 1000 << 500 << 1
                                             << "Petrović, izlog";
    QTest::newRow("semicolons, decimal comma") << "širina;visina;kom\n1000,4;499,6;3;A\n" << 1 << 1000 << 500 << 3
                                               << "A";
    QTest::newRow("blank lines and CRLF") << "\r\n1000,500,1\r\n\r\n200,100,4\r\n" << 2 << 1000 << 500 << 1 << "";
}

void TestCuttingIo::readsCsv()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    const std::vector<Piece> pieces = ReadCuttingCsv(text);
    QCOMPARE(int(pieces.size()), count);
    QTEST(pieces[0].width, "width");
    QTEST(pieces[0].height, "height");
    QTEST(pieces[0].quantity, "quantity");
    QTEST(QString::fromStdString(pieces[0].label), "label");
}

void TestCuttingIo::refusesCsv_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero width") << "0,500,1\n" << "Red 1: širina „0“";
    QTest::newRow("negative height") << "100,500,1\n100,-5,1\n" << "Red 2: visina „-5“";
    QTest::newRow("fractional quantity") << "100,500,1.5\n" << "Red 1: količina „1.5“";
    QTest::newRow("missing quantity") << "100,500\n" << "Red 1: potrebni su";
    QTest::newRow("heading only once") << "a,b,c\nx,y,z\n" << "Red 2: širina „x“";
}

void TestCuttingIo::refusesCsv()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    try {
        ReadCuttingCsv(text);
        QFAIL("no error raised");
    } catch (const CuttingError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(expected), e.what());
    }
}

void TestCuttingIo::sheetSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("plain") << "3210x2250" << true << 3210 << 2250;
    QTest::newRow("spaced") << " 3210 X 2250 " << true << 3210 << 2250;
    QTest::newRow("one side") << "3210" << false << 0 << 0;
    QTest::newRow("zero") << "0x2250" << false << 0 << 2250;
    QTest::newRow("negative") << "-3210x2250" << false << 0 << 0;
}

void TestCuttingIo::sheetSize()
{
    QFETCH(QString, text);
    int w = 0, h = 0;
    QTEST(ParseSheetSize(text, w, h), "ok");
    QFETCH(bool, ok);
    if (ok) {
        QTEST(w, "width");
        QTEST(h, "height");
    }
}

namespace {

Job smallJob()
{
    Job job;
    job.stock.push_back({2000, 1000, -1, false, "Float 4"});
    job.settings.trim = 10;
    job.settings.minOffcut = 200;
    job.settings.maxIterations = 200;
    job.pieces = {{700, 400, 3, true, "12/24 poz. 1"}, {900, 600, 2, false, "12/24 poz. 2"}};
    return job;
}

} // namespace

void TestCuttingIo::jsonGivesThePlanBack()
{
    const Job job = smallJob();
    const Plan plan = optimise(job);
    QVERIFY(checkPlan(job, plan).empty());
    const QJsonObject root = QJsonDocument::fromJson(CuttingPlanJson(job, plan)).object();
    QCOMPARE(root[QStringLiteral("sheetsUsed")].toInt(), int(plan.sheets.size()));
    const QJsonArray sheets = root[QStringLiteral("sheets")].toArray();
    QCOMPARE(sheets.size(), qsizetype(plan.sheets.size()));
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const SheetPlan& s = plan.sheets[size_t(i)];
        const QJsonObject o = sheets[i].toObject();
        const QJsonArray placed = o[QStringLiteral("placements")].toArray();
        QCOMPARE(placed.size(), qsizetype(s.placements.size()));
        for (qsizetype j = 0; j < placed.size(); ++j) {
            const QJsonObject p = placed[j].toObject();
            const Placement& want = s.placements[size_t(j)];
            QCOMPARE(p[QStringLiteral("x")].toInt(), want.rect.x);
            QCOMPARE(p[QStringLiteral("y")].toInt(), want.rect.y);
            QCOMPARE(p[QStringLiteral("width")].toInt(), want.rect.width);
            QCOMPARE(p[QStringLiteral("height")].toInt(), want.rect.height);
            QCOMPARE(p[QStringLiteral("rotated")].toBool(), want.rotated);
            QCOMPARE(p[QStringLiteral("label")].toString().toStdString(), job.pieces[size_t(want.piece)].label);
        }
        const QJsonArray cuts = o[QStringLiteral("cuts")].toArray();
        QCOMPARE(cuts.size(), qsizetype(s.cuts.size()));
        if (!cuts.isEmpty()) {
            const QJsonObject c = cuts[0].toObject();
            QCOMPARE(c[QStringLiteral("position")].toInt(), s.cuts[0].position);
            QCOMPARE(c[QStringLiteral("direction")].toString(),
                s.cuts[0].vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"));
        }
    }
}

void TestCuttingIo::printsOnePagePerSheetAndASummary()
{
    CuttingPrintPart part;
    part.product = QStringLiteral("Float 4 mm");
    part.job = smallJob();
    part.plan = optimise(part.job);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    {
        QPdfWriter pdf(path);
        PrintCuttingPlan(pdf, QStringLiteral("Plan sečenja"), {part});
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r")), int(part.plan.sheets.size()) + 1);
}

void TestCuttingIo::cutTexts_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first stage") << 1 << true << "4. faza 1, uspravno na x = 1200 mm (y 20–1020)";
    QTest::newRow("trim") << 4 << false << "4. završni rez, vodoravno na y = 1200 mm (x 20–1020)";
}

void TestCuttingIo::cutTexts()
{
    QFETCH(int, stage);
    QFETCH(bool, vertical);
    Settings s;
    s.stages = 3;
    QTEST(CuttingCutText(s, {stage, vertical, 1200, 20, 1020}, 4), "expected");
}

QTEST_MAIN(TestCuttingIo)
#include "tst_cutting_io.moc"
