#include "commands/SheetCommand.h"
#include "commands/SheetSession.h"
#include "support/LoadRun.h"
#include "support/ModuleFixture.h"
#include "support/TableSnapshot.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextStream>
#include <memory>

// Each write of several rows fails at its k-th statement, for every k it
// sends: the database is then exactly as before, and the user is told why in
// the program's words. The writes run as the sheet commands run them, over
// the data module's own operations.
class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void everyStatementFails_data();
    void everyStatementFails();
};

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run sheet(const QStringList& args)
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.code = runSheetCommand(args, out, err);
    out.flush();
    err.flush();
    return r;
}

// The same rows without the ids the database assigns, which a transaction
// rolled back on MariaDB uses up: what a write left, to compare with what the
// same write leaves undisturbed.
QStringList outcome(db::Connection& c)
{
    const char* const statements[] = {
        "SELECT docname, documentdate, partnerid, userid, status, closedby, advpayment, comment FROM salesheet",
        "SELECT s.docname, i.productid, i.width, i.height, i.quantity, i.price, i.color, i.description, i.tax "
        "FROM salesheetitem AS i JOIN salesheet AS s ON s.salesheetid = i.salesheetid",
        "SELECT s.docname, i.productid, i.width, ss.productid, ss.quantity, ss.formulaid FROM salesheetsubitem AS ss "
        "JOIN salesheetitem AS i ON i.salesheetitemid = ss.parentid JOIN salesheet AS s ON s.salesheetid = ss.salesheetid",
        "SELECT comment, erranddate, errandtype, number, status, userid FROM errand",
        "SELECT e.number, i.erranditemtype, i.productid, i.quantity, i.productname FROM erranditem AS i "
        "JOIN errand AS e ON e.errandid = i.errandid",
    };
    QStringList rows;
    for (const char* sql : statements) {
        QSqlQuery q = c.exec(QString::fromUtf8(sql));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << values.join(QLatin1Char('|'));
        }
    }
    rows.sort();
    return rows;
}

// Sheet 5/24, open, with an item sold by area and one of product 20 expanded
// into its two materials; and 6/24, taken over, with the same two items.
void seed(ModuleFixture& f)
{
    SeedMaterialProduct(f.connection());
    f.console->setProduct(10, 0, {QStringLiteral("Staklo float 4 mm"), 20, 20, 10});
    f.console->setProduct(12, 0, {QStringLiteral("Profil braon"), 2, 20, 12});
    f.console->setProduct(20, 0, {QStringLiteral("Komarnik"), 0, 20, 20});
    for (const char* number : {"5/24", "6/24"}) {
        const QString n = QString::fromLatin1(number);
        QVERIFY(sheet({"new", "--number", n, "--partner", "1", "--date", "2024-03-01"}).code == 0);
        QVERIFY(sheet({"item", n, "--product", "10", "--width", "120", "--height", "80"}).code == 0);
        QVERIFY(sheet({"item", n, "--product", "20", "--width", "60", "--height", "40", "--materials", "--choose", "2=12"}).code
                == 0);
    }
    QVERIFY(sheet({"take-over", "6/24"}).code == 0);
}

} // namespace

void TestFaults::everyStatementFails_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("command");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray b = backend.toUtf8();
        QTest::addRow("%s: item save with materials", b.constData())
            << backend << QStringList{"set-item", "5/24", "ITEM", "--width", "150", "--height", "90", "--quantity", "2"};
        QTest::addRow("%s: expansion into materials", b.constData())
            << backend
            << QStringList{"item", "5/24", "--product", "20", "--width", "80", "--height", "70", "--materials", "--choose", "2=12"};
        QTest::addRow("%s: item delete", b.constData()) << backend << QStringList{"delete-item", "5/24", "ITEM"};
        QTest::addRow("%s: sheet delete", b.constData()) << backend << QStringList{"delete", "5/24"};
        QTest::addRow("%s: make errand and close", b.constData()) << backend << QStringList{"make-errand", "6/24"};
    }
}

void TestFaults::everyStatementFails()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, command);
    // The expanded item of sheet 5/24 stands for ITEM.
    const auto commandOn = [&command](ModuleFixture& f) {
        QStringList words = command;
        words.replaceInStrings(QStringLiteral("ITEM"),
                               f.scalar(QStringLiteral("SELECT MAX(i.salesheetitemid) FROM salesheetitem AS i JOIN salesheet AS s "
                                                       "ON s.salesheetid = i.salesheetid WHERE s.docname = '5/24'"))
                                   .toString());
        return words;
    };
    // What the write leaves when nothing fails.
    QStringList expected;
    {
        ModuleFixture reference(backend);
        seed(reference);
        if (QTest::currentTestFailed())
            return;
        const QStringList before = outcome(reference.connection());
        const Run r = sheet(commandOn(reference));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        expected = outcome(reference.connection());
        QVERIFY2(expected != before, "the write changed the database");
    }

    std::unique_ptr<ModuleFixture> f;
    QStringList words, before;
    qint64 reading = 0;
    const auto prepare = [&] {
        if (!f) {
            f = std::make_unique<ModuleFixture>(backend);
        } else {
            // Back to the fixture's own rows, cheaper than a new database.
            for (const char* table : {"erranditem", "errand", "salesheetsubitem", "salesheetitem", "salesheet",
                                      "salesheetitemmaterial", "salesheetitemconstraint"})
                f->connection().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
            f->connection().exec(QStringLiteral("DELETE FROM product WHERE productid IN (12, 20)"));
        }
        seed(*f);
        words = commandOn(*f);
        before = moduleTablesSnapshot(f->connection());
        // The command first reads the sheet as the form shows it, whose display
        // absorbs a failed read by design; the write begins after that read.
        reading = f->connection().statementCount();
        {
            SheetSession session(*f->dm);
            session.open(words.at(1));
        }
        reading = f->connection().statementCount() - reading;
    };
    prepare();
    if (QTest::currentTestFailed())
        return;

    int k = 1, absorbed = 0;
    for (;; ++k) {
        QVERIFY2(k < 400, "the write never got through");
        db::Connection& c = f->connection();
        c.failStatement(int(reading) + k);
        const Run r = sheet(words);
        const bool reached = !c.failurePending();
        c.failStatement(0);
        const QString at = QStringLiteral("statement %1 of %2").arg(k).arg(words.join(u' '));
        if (!reached) {
            // The command sent fewer statements: it ran undisturbed.
            QVERIFY2(r.code == 0, qPrintable(at + QStringLiteral(": ") + r.err));
            QCOMPARE(outcome(c), expected);
            break;
        }
        if (r.code == 0) {
            // A read for the display, which shows an item without its amounts
            // rather than fail; the write itself must not have suffered.
            QCOMPARE(outcome(c), expected);
            ++absorbed;
            prepare();
            continue;
        }
        QVERIFY2(r.code == 1, qPrintable(at + QStringLiteral(": exit %1, %2").arg(r.code).arg(r.err)));
        QVERIFY2(!r.err.trimmed().isEmpty() && !IsRawEngineText(r.err), qPrintable(at + QStringLiteral(": ") + r.err));
        QVERIFY2(moduleTablesSnapshot(c) == before, qPrintable(at + QStringLiteral(": refused (%1) but written").arg(r.err.trimmed())));
    }
    qInfo("%d statements, each made to fail once; %d of them reads for the display", k - 1, absorbed);
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
