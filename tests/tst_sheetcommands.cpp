#include "commands/SheetCommand.h"
#include "console/PasswordHash.h"
#include "console/UserAccounts.h"
#include "host/HostTexts.h"
#include "resources/SalesheetResourceString.h"
#include "support/ModuleFixture.h"
#include "support/TableSnapshot.h"
#include "commands/SheetsCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

QString describe(const Run& r)
{
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(r.code).arg(r.out, r.err);
}

// `vindra sheet ...` as the module answers it, over the fixture's data module.
Run sheet(const QStringList& args)
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.code = runSheetCommand(args, out, err);
    out.flush();
    err.flush();
    return r;
}

// The real program, with a home of its own, signed in as the user given (on a
// server) or as the operating-system user (on SQLite).
Run vindra(const QTemporaryDir& home, const QStringList& args, const QString& user = {}, const QString& password = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VINDRA_DB_PASSWORD"), qEnvironmentVariable("VINDRA_DB_PASSWORD"));
    env.insert(QStringLiteral("VINDRA_USER"), user);
    env.insert(QStringLiteral("VINDRA_PASSWORD"), password);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VINDRA_BIN_DIR "/vindra"), args + QStringList{QStringLiteral("--plugins"), QStringLiteral(VINDRA_PLUGIN_DIR)});
    if (!p.waitForStarted(10000))
        return {-1, {}, p.errorString()};
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("timed out")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Product 20 "Komarnik" bills at least 0.5 m² and is made of two materials:
// material 1, product 11 at two per piece, and material 2, asked for, three
// per piece and metre of width. Product 12 is the one chosen for it.
void addConstrainedProduct(ModuleFixture& f)
{
    db::Connection& c = f.connection();
    c.exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (20, 'Komarnik', 0, 20)"));
    c.exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (12, 'Profil braon', 2, 20)"));
    c.exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid, area) VALUES (20, 0.5)"));
    c.exec(QStringLiteral("INSERT INTO salesheetitemmaterial (salesheetitemmaterialid, parentid, productid, formula, ask, comment) "
                          "VALUES (1, 20, 11, '{KOLICINA}*2', 0, NULL)"));
    c.exec(QStringLiteral("INSERT INTO salesheetitemmaterial (salesheetitemmaterialid, parentid, productid, formula, ask, comment) "
                          "VALUES (2, 20, NULL, '{KOLICINA}*3*{ŠIRINA}', 1, 'Izaberite profil u boji okvira.')"));
    f.console->setProduct(10, 0, {QStringLiteral("Staklo float 4 mm"), 20, 20, 10});
    f.console->setProduct(11, 0, {QStringLiteral("Aluminijumski profil"), 4.1, 20, 11});
    f.console->setProduct(12, 0, {QStringLiteral("Profil braon"), 2, 20, 12});
    f.console->setProduct(20, 0, {QStringLiteral("Komarnik"), 0, 20, 20});
}

} // namespace

class TestSheetCommands : public QObject {
    Q_OBJECT
private slots:
    void newSheet_data();
    void newSheet();
    void addItem_data();
    void addItem();
    void changeAndDeleteItems_data() { TestDatabase::addBackends(); }
    void changeAndDeleteItems();
    void itemsOfASheetNotOpen_data();
    void itemsOfASheetNotOpen();
    void statusCommands_data();
    void statusCommands();
    void show_data() { TestDatabase::addBackends(); }
    void show();
    void sheetsPrintsEveryRow_data() { TestDatabase::addBackends(); }
    void sheetsPrintsEveryRow();
    void sheetsRefusesUnknownStatus();
    void executable_data() { TestDatabase::addBackends(); }
    void executable();
};

void TestSheetCommands::newSheet_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("error");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray b = backend.toUtf8();
        QTest::addRow("%s: proposed number", b.constData())
            << backend << QStringList{"--partner", "1", "--date", "2024-03-15"} << 0 << "002/24\n" << QString();
        QTest::addRow("%s: given number, advance and comment", b.constData())
            << backend << QStringList{"--number", "A-7", "--partner", "1", "--advance", "1500.5", "--comment", "hitno, do petka"}
            << 0 << "A-7\n" << QString();
        QTest::addRow("%s: unknown partner", b.constData())
            << backend << QStringList{"--partner", "99"} << 1 << QString() << "Partner 99 ne postoji.\n";
        QTest::addRow("%s: number in use", b.constData())
            << backend << QStringList{"--number", "001/24", "--partner", "1"} << 1 << QString()
            << host::_CMN_FIELD_INVALIDE_ERR.arg(QStringLiteral("Ime")) + u'\n';
        QTest::addRow("%s: empty number", b.constData())
            << backend << QStringList{"--number", "", "--partner", "1"} << 1 << QString()
            << host::_CMN_FIELD_REQUIRED_ERR.arg(QStringLiteral("Ime")) + u'\n';
    }
    QTest::newRow("no partner") << "sqlite" << QStringList{"--date", "2024-03-15"} << 2 << QString() << "usage";
    QTest::newRow("advance with a comma") << "sqlite" << QStringList{"--partner", "1", "--advance", "1,5"} << 2 << QString()
                                          << "usage";
    QTest::newRow("date that is not one") << "sqlite" << QStringList{"--partner", "1", "--date", "15.03.2024"} << 2
                                          << QString() << "usage";
    QTest::newRow("stray word") << "sqlite" << QStringList{"--partner", "1", "sutra"} << 2 << QString() << "usage";
}

void TestSheetCommands::newSheet()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, printed);
    QFETCH(QString, error);
    ModuleFixture f(backend);
    f.addSheet(QStringLiteral("001/24"), QDate(2024, 1, 10));
    const QStringList before = moduleTablesSnapshot(f.connection());

    const Run r = sheet(QStringList{QStringLiteral("new")} + args);
    QVERIFY2(r.code == code, qPrintable(describe(r)));
    QCOMPARE(r.out, printed);
    if (error == QLatin1String("usage"))
        QVERIFY2(r.err.contains(QLatin1String("usage: vindra sheet new")), qPrintable(r.err));
    else
        QCOMPARE(r.err, error);
    if (code != 0) {
        QCOMPARE(moduleTablesSnapshot(f.connection()), before);
        return;
    }
    QSqlQuery q = f.connection().exec(QStringLiteral("SELECT partnerid, userid, status, documentdate, advpayment, comment, closedby "
                                                     "FROM salesheet WHERE docname = :n"),
                                      {{QStringLiteral("n"), printed.trimmed()}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 1);
    QCOMPARE(q.value(2).toString(), QStringLiteral("0"));
    QVERIFY(q.value(6).isNull());
    if (args.contains(QStringLiteral("--date")))
        QCOMPARE(q.value(3).toDate(), QDate(2024, 3, 15));
    else
        QCOMPARE(q.value(3).toDate(), QDate::currentDate());
    if (args.contains(QStringLiteral("--advance"))) {
        QCOMPARE(q.value(4).toDouble(), 1500.5);
        QCOMPARE(q.value(5).toString(), QStringLiteral("hitno, do petka"));
    } else {
        QVERIFY(q.value(4).isNull());
    }
}

void TestSheetCommands::addItem_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    // Stored item: product, width, height, quantity, price, color, note; then
    // the sub-items as product:quantity.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("subitems");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray b = backend.toUtf8();
        QTest::addRow("%s: from the chooser", b.constData())
            << backend
            << QStringList{"--product", "10", "--width", "200", "--height", "150", "--quantity", "3", "--color", "bela",
                           "--note", "brušene ivice"}
            << 0 << QString() << "10|200|150|3|20|bela|brušene ivice" << QStringList{};
        // Material value 2 × 4.1 + 1.5 × 2 = 11.2 over the minimum area 0.5.
        QTest::addRow("%s: with materials, the ask one chosen", b.constData())
            << backend << QStringList{"--product", "20", "--width", "50", "--height", "60", "--materials", "--choose", "2=12"} << 0
            << QString() << "20|50|60|1|22.4|NULL|NULL" << QStringList{"11:2", "12:1.5"};
        QTest::addRow("%s: ask material not chosen", b.constData())
            << backend << QStringList{"--product", "20", "--width", "50", "--height", "60", "--materials"} << 1
            << _SALESHEET_MATERIAL_NOT_CHOSEN.arg(2).arg(QStringLiteral("Izaberite profil u boji okvira.")) << QString()
            << QStringList{};
        QTest::addRow("%s: a choice for a material that is not asked", b.constData())
            << backend
            << QStringList{"--product", "20", "--width", "50", "--height", "60", "--materials", "--choose", "2=12", "--choose", "1=12"}
            << 1 << _SALESHEET_NOT_ASK_MATERIAL.arg(1) << QString() << QStringList{};
        QTest::addRow("%s: chosen product unknown", b.constData())
            << backend << QStringList{"--product", "20", "--width", "50", "--height", "60", "--materials", "--choose", "2=77"} << 1
            << _SALESHEET_NO_PRODUCT.arg(77) << QString() << QStringList{};
        QTest::addRow("%s: unknown product", b.constData())
            << backend << QStringList{"--product", "99", "--width", "50", "--height", "60"} << 1 << _SALESHEET_NO_PRODUCT.arg(99)
            << QString() << QStringList{};
    }
    QTest::newRow("width that is not a number") << "sqlite" << QStringList{"--product", "10", "--width", "1,2", "--height", "60"}
                                                << 2 << "usage" << QString() << QStringList{};
    QTest::newRow("no height") << "sqlite" << QStringList{"--product", "10", "--width", "100"} << 2 << "usage" << QString()
                               << QStringList{};
    QTest::newRow("a choice without materials")
        << "sqlite" << QStringList{"--product", "20", "--width", "50", "--height", "60", "--choose", "2=12"} << 2 << "usage"
        << QString() << QStringList{};
}

void TestSheetCommands::addItem()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(QString, item);
    QFETCH(QStringList, subitems);
    ModuleFixture f(backend);
    addConstrainedProduct(f);
    const qint32 sheetId = f.addSheet(QStringLiteral("5/24"), QDate(2024, 3, 1));
    const QStringList before = moduleTablesSnapshot(f.connection());

    const Run r = sheet(QStringList{QStringLiteral("item"), QStringLiteral("5/24")} + args);
    QVERIFY2(r.code == code, qPrintable(describe(r)));
    if (code != 0) {
        if (error == QLatin1String("usage"))
            QVERIFY2(r.err.contains(QLatin1String("usage: vindra sheet")), qPrintable(r.err));
        else
            QCOMPARE(r.err, error + u'\n');
        QCOMPARE(moduleTablesSnapshot(f.connection()), before);
        return;
    }
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QSqlQuery q = f.connection().exec(QStringLiteral("SELECT salesheetitemid, salesheetid, productid, width, height, quantity, "
                                                     "price, color, description FROM salesheetitem"));
    QVERIFY(q.next());
    QCOMPARE(r.out, q.value(0).toString() + u'\n');
    QCOMPARE(q.value(1).toInt(), sheetId);
    QStringList values;
    for (int i = 2; i < 9; ++i)
        values << (q.value(i).isNull() ? QStringLiteral("NULL")
                   : i <= 6        ? QString::number(q.value(i).toDouble(), 'g', 12)
                                   : q.value(i).toString());
    QCOMPARE(values.join(u'|'), item);
    QVERIFY(!q.next());
    QStringList stored;
    QSqlQuery s = f.connection().exec(QStringLiteral("SELECT productid, quantity, salesheetid FROM salesheetsubitem "
                                                     "ORDER BY salesheetsubitemid"));
    while (s.next()) {
        stored << s.value(0).toString() + u':' + s.value(1).toString();
        QCOMPARE(s.value(2).toInt(), sheetId);
    }
    QCOMPARE(stored, subitems);
}

void TestSheetCommands::changeAndDeleteItems()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    addConstrainedProduct(f);
    f.addSheet(QStringLiteral("5/24"), QDate(2024, 3, 1));
    const qint32 other = f.addSheet(QStringLiteral("6/24"), QDate(2024, 3, 1));
    const qint32 foreign = f.addItem(other, 100, 100, 1, 10, 20);
    const Run added = sheet({"item", "5/24", "--product", "20", "--width", "50", "--height", "60", "--materials", "--choose", "2=12"});
    QVERIFY2(added.code == 0, qPrintable(describe(added)));
    const QString itemId = added.out.trimmed();
    const auto subitems = [&] {
        QStringList list;
        QSqlQuery q = f.connection().exec(QStringLiteral("SELECT productid, quantity FROM salesheetsubitem WHERE parentid = :i "
                                                         "ORDER BY salesheetsubitemid"),
                                          {{QStringLiteral("i"), itemId}});
        while (q.next())
            list << q.value(0).toString() + u':' + q.value(1).toString();
        return list;
    };
    const auto item = [&](const char* column) {
        return f.scalar(QStringLiteral("SELECT %1 FROM salesheetitem WHERE salesheetitemid = :i").arg(QLatin1String(column)),
                        {{QStringLiteral("i"), itemId}});
    };

    // The sub-items follow the new measures, and so does the stored price:
    // 4 × 4.1 + 6 × 2 over 2 × 0.6 m².
    Run r = sheet({"set-item", "5/24", itemId, "--width", "100", "--height", "60", "--quantity", "2", "--color", "braon"});
    QVERIFY2(r.code == 0, qPrintable(describe(r)));
    QCOMPARE(subitems(), (QStringList{"11:4", "12:6"}));
    QCOMPARE(item("width").toDouble(), 100.0);
    QCOMPARE(item("quantity").toDouble(), 2.0);
    QCOMPARE(item("color").toString(), QStringLiteral("braon"));
    QCOMPARE(item("price").toDouble(), 23.67);

    const QStringList before = moduleTablesSnapshot(f.connection());
    r = sheet({"set-item", "5/24", QString::number(foreign), "--width", "10"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("Zaključnica „5/24“ nema stavku %1.\n").arg(foreign));
    r = sheet({"set-item", "5/24", itemId});
    QCOMPARE(r.code, 2);
    r = sheet({"set-item", "5/24", itemId, "--quantity", "dva"});
    QCOMPARE(r.code, 2);
    r = sheet({"delete-item", "5/24", QString::number(foreign)});
    QCOMPARE(r.code, 1);
    QCOMPARE(moduleTablesSnapshot(f.connection()), before);

    r = sheet({"delete-item", "5/24", itemId});
    QVERIFY2(r.code == 0, qPrintable(describe(r)));
    QVERIFY(item("width").isNull());
    QCOMPARE(subitems(), QStringList{});
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitem")).toInt(), 1);
}

void TestSheetCommands::itemsOfASheetNotOpen_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("command");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray b = backend.toUtf8();
        for (const char* status : {"1", "2"})
            for (const char* command : {"item", "set-item", "delete-item"})
                QTest::addRow("%s: %s of a sheet in status %s", b.constData(), command, status)
                    << backend << QString::fromLatin1(status) << QString::fromLatin1(command);
    }
}

void TestSheetCommands::itemsOfASheetNotOpen()
{
    QFETCH(QString, backend);
    QFETCH(QString, status);
    QFETCH(QString, command);
    ModuleFixture f(backend);
    addConstrainedProduct(f);
    const qint32 sheetId = f.addSheet(QStringLiteral("5/24"), QDate(2024, 3, 1), status);
    const QString itemId = QString::number(f.addItem(sheetId, 100, 50, 2, 10, 20));
    const QStringList before = moduleTablesSnapshot(f.connection());
    QStringList args{command, QStringLiteral("5/24")};
    if (command == QLatin1String("item"))
        args << QStringList{"--product", "10", "--width", "100", "--height", "60"};
    else if (command == QLatin1String("set-item"))
        args << QStringList{itemId, "--width", "120"};
    else
        args << itemId;
    const Run r = sheet(args);
    QVERIFY2(r.code == 1, qPrintable(describe(r)));
    QCOMPARE(r.err, _ERR_SHEET_NOT_OPEN + u'\n');
    QCOMPARE(moduleTablesSnapshot(f.connection()), before);
}

void TestSheetCommands::statusCommands_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("status");  // of the sheet before
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("granted");    // the right the command needs
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("after");   // status afterwards; null: the sheet is gone
    QTest::addColumn<QString>("error");
    const QString noRight = host::_CMN_NO_PRIVILEGE + u'\n';
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray b = backend.toUtf8();
        const char* n = b.constData();
        QTest::addRow("%s: take over", n) << backend << "0" << "take-over" << true << 0 << "1" << QString();
        QTest::addRow("%s: take over without the right", n) << backend << "0" << "take-over" << false << 1 << "0" << noRight;
        QTest::addRow("%s: take over a taken-over sheet", n)
            << backend << "1" << "take-over" << true << 1 << "1" << _SALESHEET_TAKEOVER_OPEN_ONLY + u'\n';
        QTest::addRow("%s: return", n) << backend << "1" << "return" << true << 0 << "0" << QString();
        QTest::addRow("%s: return without the right", n) << backend << "1" << "return" << false << 1 << "1" << noRight;
        QTest::addRow("%s: return an open sheet", n)
            << backend << "0" << "return" << true << 1 << "0" << _SALESHEET_RETURN_ACTIVE_ONLY + u'\n';
        QTest::addRow("%s: make the errand", n) << backend << "1" << "make-errand" << true << 0 << "2" << QString();
        QTest::addRow("%s: make the errand without the right", n) << backend << "1" << "make-errand" << false << 1 << "1" << noRight;
        QTest::addRow("%s: make the errand of a closed sheet", n)
            << backend << "2" << "make-errand" << true << 1 << "2" << _SALESHEET_ERRAND_ACTIVE_ONLY + u'\n';
        QTest::addRow("%s: delete", n) << backend << "0" << "delete" << true << 0 << QString() << QString();
        QTest::addRow("%s: delete a taken-over sheet", n)
            << backend << "1" << "delete" << true << 1 << "1" << _ERR_CANT_DELETE_ST_0 + u'\n';
        QTest::addRow("%s: unknown sheet", n)
            << backend << "0" << "take-over 9/99" << true << 1 << "0" << QStringLiteral("Zaključnica broj „9/99“ ne postoji.\n");
    }
}

void TestSheetCommands::statusCommands()
{
    QFETCH(QString, backend);
    QFETCH(QString, status);
    QFETCH(QString, command);
    QFETCH(bool, granted);
    QFETCH(int, code);
    QFETCH(QString, after);
    QFETCH(QString, error);
    ModuleFixture f(backend);
    f.console->setDefaultPrivilege(granted);
    const qint32 sheetId = f.addSheet(QStringLiteral("5/24"), QDate(2024, 3, 1), status);
    if (status != QLatin1String("0"))
        f.connection().exec(QStringLiteral("UPDATE salesheet SET closedby = 1"));
    const qint32 itemId = f.addItem(sheetId, 100, 50, 2, 10, 20);
    const QStringList before = moduleTablesSnapshot(f.connection());

    QStringList args = command.split(u' ');
    if (args.size() == 1)
        args << QStringLiteral("5/24");
    const Run r = sheet(QStringList{args});
    QVERIFY2(r.code == code, qPrintable(describe(r)));
    QCOMPARE(r.err, error);
    if (code != 0) {
        QCOMPARE(moduleTablesSnapshot(f.connection()), before);
        return;
    }
    const QVariant stored = f.scalar(QStringLiteral("SELECT status FROM salesheet WHERE salesheetid = :s"),
                                     {{QStringLiteral("s"), sheetId}});
    QCOMPARE(stored.isNull() ? QString() : stored.toString(), after);
    const QVariant closedBy = f.scalar(QStringLiteral("SELECT closedby FROM salesheet WHERE salesheetid = :s"),
                                       {{QStringLiteral("s"), sheetId}});
    if (after == QLatin1String("0"))
        QVERIFY(closedBy.isNull());
    else if (!after.isNull())
        QCOMPARE(closedBy.toInt(), 1);
    if (after.isNull())
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitem WHERE salesheetitemid = :i"),
                          {{QStringLiteral("i"), itemId}})
                     .toInt(),
                 0);
    if (command == QLatin1String("make-errand")) {
        const QString number = QStringLiteral("001/%1").arg(QDate::currentDate().toString(QStringLiteral("yy")));
        QCOMPARE(r.out, number + u'\n');
        QSqlQuery q = f.connection().exec(QStringLiteral("SELECT e.number, e.comment, e.errandtype, COUNT(i.erranditemid) "
                                                         "FROM errand AS e JOIN erranditem AS i ON i.errandid = e.errandid "
                                                         "GROUP BY e.errandid, e.number, e.comment, e.errandtype"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), number);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Zaključnica-otpremnica 5/24"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("R"));
        QCOMPARE(q.value(3).toInt(), 2);
        QVERIFY(!q.next());
    } else {
        QCOMPARE(r.out, QString());
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM errand")).toInt(), 0);
    }
}

void TestSheetCommands::show()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    addConstrainedProduct(f);
    const qint32 sheetId = f.addSheet(QStringLiteral("5/24"), QDate(2024, 3, 1));
    f.connection().exec(QStringLiteral("UPDATE salesheet SET advpayment = 10, comment = 'Ivan' WHERE salesheetid = :s"),
                        {{QStringLiteral("s"), sheetId}});
    // No constraint: the area of one piece, 3 m², at 20 and 20 % tax.
    const qint32 plain = f.addItem(sheetId, 200, 150, 3, 10, 20);
    const Run added = sheet({"item", "5/24", "--product", "20", "--width", "50", "--height", "60", "--materials", "--choose", "2=12"});
    QVERIFY2(added.code == 0, qPrintable(describe(added)));

    Run r = sheet({"show", "5/24", "--json"});
    QVERIFY2(r.code == 0, qPrintable(describe(r)));
    QJsonParseError parseError;
    const QJsonObject s = QJsonDocument::fromJson(r.out.toUtf8(), &parseError).object();
    QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(r.out));
    QCOMPARE(s[u"number"].toString(), QStringLiteral("5/24"));
    QCOMPARE(s[u"date"].toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(s[u"status"].toString(), QStringLiteral("0"));
    QCOMPARE(s[u"statusText"].toString(), QStringLiteral("Otvoren"));
    QCOMPARE(s[u"partnerId"].toInteger(), 1);
    QCOMPARE(s[u"partner"].toString(), QStringLiteral("Staklorez d.o.o."));
    QCOMPARE(s[u"issuedBy"].toString(), QStringLiteral("Mira Jovanović"));
    QVERIFY(s[u"takenOverBy"].isNull());
    QCOMPARE(s[u"advance"].toDouble(), 10.0);
    const QJsonArray items = s[u"items"].toArray();
    QCOMPARE(items.size(), 2);
    const QJsonObject first = items[0].toObject();
    QCOMPARE(first[u"id"].toInteger(), plain);
    for (const auto& [key, value] : std::initializer_list<std::pair<const char16_t*, double>>{
             {u"width", 200}, {u"height", 150}, {u"quantity", 3}, {u"area", 3}, {u"price", 20}, {u"taxedPrice", 24}, {u"amount", 60}}) {
        QVERIFY2(first[key].isDouble(), qPrintable(QString::fromUtf16(key)));
        QCOMPARE(first[key].toDouble(), value);
    }
    QCOMPARE(first[u"subitems"].toArray().size(), 0);
    // Billed by its materials: 2 × 4.1 + 1.5 × 2 = 11.2 over the minimum 0.5 m².
    const QJsonObject second = items[1].toObject();
    QCOMPARE(second[u"area"].toDouble(), 0.5);
    QCOMPARE(second[u"price"].toDouble(), 22.4);
    QCOMPARE(second[u"amount"].toDouble(), 11.2);
    QCOMPARE(second[u"taxedPrice"].toDouble(), 26.88);
    const QJsonArray subitems = second[u"subitems"].toArray();
    QCOMPARE(subitems.size(), 2);
    QCOMPARE(subitems[0].toObject()[u"productId"].toInteger(), 11);
    QCOMPARE(subitems[0].toObject()[u"quantity"].toDouble(), 2.0);
    QCOMPARE(subitems[1].toObject()[u"product"].toString(), QStringLiteral("Profil braon"));
    QCOMPARE(subitems[1].toObject()[u"materialId"].toInteger(), 2);
    const QJsonObject totals = s[u"totals"].toObject();
    QCOMPARE(totals[u"withoutTax"].toDouble(), 71.2);
    QCOMPARE(totals[u"withTax"].toDouble(), 85.44);
    QCOMPARE(totals[u"amountDue"].toDouble(), 75.44);

    r = sheet({"show", "5/24"});
    QVERIFY2(r.code == 0, qPrintable(describe(r)));
    QVERIFY2(r.out.contains(QStringLiteral("cena +PDV 26.88, iznos 11.20")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("materijal Profil braon (12): 1.5")), qPrintable(r.out));
    QVERIFY2(r.out.endsWith(QStringLiteral("Ukupno: 71.20\nUkupno sa PDV: 85.44\nZa uplatu: 75.44\n")), qPrintable(r.out));

    r = sheet({"show", "9/99"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("Zaključnica broj „9/99“ ne postoji.\n"));
}

void TestSheetCommands::sheetsPrintsEveryRow()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    // More than the list reads before it shows its first screen.
    const int count = 650;
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << QStringLiteral("('2024-01-%1', 1, 1, '%2/24', '%3')").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i).arg(i % 3);
    f.connection().exec(QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, docname, status) VALUES ")
                        + values.join(u','));
    QString printed, errors;
    QTextStream out(&printed), err(&errors);
    QCOMPARE(runSheetsCommand({}, out, err), 0);
    out.flush();
    QStringList lines = printed.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), count + 1);
    lines.removeFirst();
    QStringList numbers;
    for (const QString& line : std::as_const(lines))
        numbers << line.section(u',', 0, 0);
    numbers.sort();
    numbers.removeDuplicates();
    QCOMPARE(numbers.size(), count);

    printed.clear();
    QCOMPARE(runSheetsCommand({QStringLiteral("--status"), QStringLiteral("Aktivan")}, out, err), 0);
    out.flush();
    // Status "1" for every i with i % 3 == 1, and the header.
    QCOMPARE(printed.count(u'\n'), 217 + 1);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TestSheetCommands::sheetsRefusesUnknownStatus()
{
    ModuleFixture f(QStringLiteral("sqlite"));
    f.addSheet(QStringLiteral("5/24"), QDate(2024, 3, 1));
    QString printed, errors;
    QTextStream out(&printed), err(&errors);
    QCOMPARE(runSheetsCommand({QStringLiteral("--status"), QStringLiteral("otvoren")}, out, err), 1);
    out.flush();
    err.flush();
    QCOMPARE(printed, QString());
    QCOMPARE(errors, QStringLiteral("Nepoznat status „otvoren“; status je Otvoren, Aktivan ili Zatvoren.\n"));
}

void TestSheetCommands::executable()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    c.exec(QStringLiteral("INSERT INTO partner (partnerid, name) VALUES (1, 'Staklorez d.o.o.')"));
    c.exec(QStringLiteral("INSERT INTO product (productid, name, price, tax) VALUES (10, 'Staklo float 4 mm', 20, 20)"));
    console::UserAccounts accounts(c);
    const QString password = QStringLiteral("Mrežica 2026");
    accounts.create(QStringLiteral("vesna"), QStringLiteral("Vesna"), QStringLiteral("Marić"),
                    console::PasswordHash::hash(password.toUtf8()),
                    {{QStringLiteral("SH"), QStringLiteral("register")}, {QStringLiteral("SH"), QStringLiteral("unregister")}});
    accounts.create(QStringLiteral("pera"), QStringLiteral("Pera"), QStringLiteral("Perić"),
                    console::PasswordHash::hash(password.toUtf8()), {});
    const bool server = backend == QLatin1String("mariadb");
    const QString user = server ? QStringLiteral("vesna") : QString();
    QTemporaryDir home;
    const QStringList database{QStringLiteral("--database"), tdb.url()};

    const Run made = vindra(home, QStringList{"sheet", "new", "--partner", "1", "--date", "2024-03-15"} + database, user, password);
    QVERIFY2(made.code == 0, qPrintable(describe(made)));
    QCOMPARE(made.out, QStringLiteral("001/24\n"));
    const Run item = vindra(home, QStringList{"sheet", "item", "001/24", "--product", "10", "--width", "120", "--height", "50"} + database,
                            user, password);
    QVERIFY2(item.code == 0, qPrintable(describe(item)));
    if (server) {
        // A user without the right is told so, and the sheet stays open.
        const Run refused = vindra(home, QStringList{"sheet", "take-over", "001/24"} + database, QStringLiteral("pera"), password);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(host::_CMN_NO_PRIVILEGE), qPrintable(describe(refused)));
        QCOMPARE(c.scalar(QStringLiteral("SELECT status FROM salesheet")).toString(), QStringLiteral("0"));
    }
    for (const char* step : {"take-over", "make-errand"}) {
        const Run r = vindra(home, QStringList{"sheet", QString::fromLatin1(step), "001/24"} + database, user, password);
        QVERIFY2(r.code == 0, qPrintable(describe(r)));
    }
    const Run shown = vindra(home, QStringList{"sheet", "show", "001/24", "--json"} + database, user, password);
    QVERIFY2(shown.code == 0, qPrintable(describe(shown)));
    const QJsonObject s = QJsonDocument::fromJson(shown.out.toUtf8()).object();
    QCOMPARE(s[u"status"].toString(), QStringLiteral("2"));
    QCOMPARE(s[u"items"].toArray().size(), 1);
    QCOMPARE(s[u"totals"].toObject()[u"withTax"].toDouble(), 14.4);

    QCOMPARE(c.scalar(QStringLiteral("SELECT status FROM salesheet WHERE docname = '001/24'")).toString(), QStringLiteral("2"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM errand WHERE comment = 'Zaključnica-otpremnica 001/24'")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM erranditem")).toInt(), 2);
    QCOMPARE(c.scalar(QStringLiteral("SELECT width FROM salesheetitem")).toDouble(), 120.0);
}

QTEST_MAIN(TestSheetCommands)
#include "tst_sheetcommands.moc"
