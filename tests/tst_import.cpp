#include "console/io/IoCommand.h"
#include "console/io/RegisterExport.h"
#include "console/io/RegisterImport.h"
#include "host/CsvText.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using console::ImportRow;
using console::RegisterExport;
using console::RegisterImport;
using console::RegisterTable;

namespace {

// The text in Windows-1250, as a spreadsheet here saves it.
QByteArray cp1250(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'č': out += '\xE8'; break;
        case u'ć': out += '\xE6'; break;
        case u'š': out += '\x9A'; break;
        case u'ž': out += '\x9E'; break;
        case u'đ': out += '\xF0'; break;
        case u'Č': out += '\xC8'; break;
        case u'Ć': out += '\xC6'; break;
        case u'Š': out += '\x8A'; break;
        case u'Ž': out += '\x8E'; break;
        case u'Đ': out += '\xD0'; break;
        case u'„': out += '\x84'; break;
        case u'“': out += '\x93'; break;
        default:
            if (c.unicode() >= 0x80)
                qFatal("no Windows-1250 code for U+%04X in the test's text", c.unicode());
            out += char(c.unicode());
        }
    }
    return out;
}

QByteArray encoded(const QString& text, const QString& encoding)
{
    if (encoding == QLatin1String("utf8-bom"))
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (encoding == QLatin1String("cp1250"))
        return cp1250(text);
    return text.toUtf8();
}

QString withDelimiter(QString text, QChar delimiter)
{
    // Written with ";" between fields; a "," delimiter quotes the decimal commas.
    if (delimiter == u',') {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            QStringList fields = line.split(QLatin1Char(';'));
            line = host::csv::formatRecord(fields, u',');
        }
        text = lines.join(QLatin1Char('\n'));
    }
    return text;
}

void exec(db::Connection& c, const QString& sql)
{
    c.execute(sql);
}

} // namespace

class TestImport : public QObject {
    Q_OBJECT
private slots:
    void decodesEncodings_data();
    void decodesEncodings();
    void parsesQuotedFields();
    void readsNumbers_data();
    void readsNumbers();
    void refusesBadRows_data();
    void refusesBadRows();
    void importsGoodFile_data();
    void importsGoodFile();
    void exportImportsBackUnchanged_data();
    void exportImportsBackUnchanged();
    void productsGetConstraintRow_data();
    void productsGetConstraintRow();
    void refusesChangedDatabaseAfterPreview_data();
    void refusesChangedDatabaseAfterPreview();
    void commandLine_data();
    void commandLine();
};

void TestImport::decodesEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("Naziv;Mesto\nĐorđe Šćepanović Žarko Čačak;Niš");
    QTest::newRow("utf8") << encoded(text, QStringLiteral("utf8"));
    QTest::newRow("utf8 with bom") << encoded(text, QStringLiteral("utf8-bom"));
    QTest::newRow("windows-1250") << encoded(text, QStringLiteral("cp1250"));
}

void TestImport::decodesEncodings()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(host::csv::decode(bytes), QStringLiteral("Naziv;Mesto\nĐorđe Šćepanović Žarko Čačak;Niš"));
}

void TestImport::parsesQuotedFields()
{
    const QString text = QStringLiteral("a,b,c\r\n\"x, y\",\"rekao je \"\"da\"\"\",\"dva\nreda\"\r\n\r\n;,,\n");
    QCOMPARE(host::csv::detectDelimiter(text), QChar(u','));
    QCOMPARE(host::csv::detectDelimiter(QStringLiteral("\"a,b,c\";d\n")), QChar(u';'));
    const auto records = host::csv::parse(text, u',');
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].fields, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(records[1].line, 2);
    QCOMPARE(records[1].fields,
             (QStringList{QStringLiteral("x, y"), QStringLiteral("rekao je \"da\""), QStringLiteral("dva\nreda")}));
    // The blank line is skipped; the line after it is counted past the field's own line break.
    QCOMPARE(records[2].line, 5);
    QCOMPARE(records[2].fields, (QStringList{QStringLiteral(";"), QString(), QString()}));

    bool unclosed = false;
    host::csv::parse(QStringLiteral("a;\"b\n"), u';', &unclosed);
    QVERIFY(unclosed);

    const QStringList tricky{QStringLiteral(" lead"), QStringLiteral("a;b"), QStringLiteral("q\"q"), QStringLiteral("l\r\nn"), QString()};
    const auto back = host::csv::parse(host::csv::formatRecord(tricky, u';'), u';');
    QCOMPARE(back.size(), 1);
    QCOMPARE(back[0].fields, tricky);
}

void TestImport::readsNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << "12,5" << true << 12.5;
    QTest::newRow("point") << "12.5" << true << 12.5;
    QTest::newRow("grouped comma") << "1.234,56" << true << 1234.56;
    QTest::newRow("grouped point") << "1,234.56" << true << 1234.56;
    QTest::newRow("blank groups") << "1 234,5" << true << 1234.5;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("two decimals") << "1,2,3" << false << 0.0;
    QTest::newRow("letters") << "12 din" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestImport::readsNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = 0;
    QCOMPARE(console::cell::parseNumber(text, v), ok);
    if (ok)
        QCOMPARE(v, value);
}

void TestImport::refusesBadRows_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("registerName");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("problems");
    for (const QString& b : TestDatabase::backends()) {
        QTest::newRow(qPrintable(b + " one bad row"))
            << b << "products" << "Naziv;Cena po m²;PDV %\nStaklo 4 mm;1.200,50;20\nOgledalo;dvadeset;20\nKaljeno;30;20\n"
            << QStringList{QStringLiteral("Red 3: „Cena po m²“ nije broj: dvadeset.")};
        QTest::newRow(qPrintable(b + " every bad row"))
            << b << "partners" << "Naziv;PIB;E-pošta;MB\n;101200002;a@b.rs;\nStaklorez;102200003;nije adresa;\nDrugi;102200003;;\nTreći;123456789;;1234\n"
            << QStringList{QStringLiteral("Red 2: Polje „Naziv“ mora imati vrednost."),
                           QStringLiteral("Red 3: „E-pošta“: „nije adresa“ nije adresa e-pošte."),
                           QStringLiteral("Red 4: PIB „102200003“ već stoji u redu 3."),
                           QStringLiteral("Red 5: „PIB“: PIB „123456789“ nije ispravan (kontrolna cifra). „MB“: Matični broj ima tačno 8 cifara.")};
        QTest::newRow(qPrintable(b + " too long"))
            << b << "partners" << QStringLiteral("Naziv;Poštanski broj\nA;%1\n").arg(QString(21, u'1'))
            << QStringList{QStringLiteral("Red 2: Polje „Poštanski broj“ može imati najviše 20 znakova.")};
        QTest::newRow(qPrintable(b + " unknown column"))
            << b << "partners" << "Naziv;Faks\nA;1\n"
            << QStringList{QStringLiteral("Red 1: nepoznata kolona „Faks“ (kolone su: Naziv, Adresa, Poštanski broj, Mesto, PIB, MB, E-pošta, Telefon, Kontakt osoba, Napomena, Aktivan).")};
        QTest::newRow(qPrintable(b + " no name column"))
            << b << "products" << "Cena po m²\n10\n"
            << QStringList{QStringLiteral("Red 1: nedostaje obavezna kolona „Naziv“.")};
        QTest::newRow(qPrintable(b + " short row"))
            << b << "products" << "Naziv;Cena po m²\nA\n"
            << QStringList{QStringLiteral("Red 2: red ima 1 polja, a zaglavlje 2.")};
        QTest::newRow(qPrintable(b + " tax out of range"))
            << b << "products" << "Naziv;PDV %\nA;120\n"
            << QStringList{QStringLiteral("Red 2: „PDV %“ mora biti između 0 i 100: 120.")};
        QTest::newRow(qPrintable(b + " ambiguous record"))
            << b << "partners" << "Naziv;PIB\nDupli;555000000\n"
            << QStringList{QStringLiteral("Red 2: u bazi ima 2 zapisa sa vrednošću „555000000“ u polju „PIB“; ne zna se koji da se menja.")};
    }
}

void TestImport::refusesBadRows()
{
    QFETCH(QString, backend);
    QFETCH(QString, registerName);
    QFETCH(QString, file);
    QFETCH(QStringList, problems);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    exec(c, QStringLiteral("INSERT INTO partner (name, code) VALUES ('Dupli A', '555000000'), ('Dupli B', '555000000')"));
    const int partnersBefore = c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt();

    RegisterImport import(c, *RegisterTable::find(registerName));
    QVERIFY_THROWS_EXCEPTION(db::Error, import.apply(file.toUtf8()));
    QVERIFY(!import.ok());
    QCOMPARE(import.problemsText().split(QLatin1Char('\n')), problems);
    // Nothing of the good rows was written either.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM product")).toInt(), 0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), partnersBefore);
}

void TestImport::importsGoodFile_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QChar>("delimiter");
    for (const QString& b : TestDatabase::backends())
        for (const QString& e : {QStringLiteral("utf8"), QStringLiteral("utf8-bom"), QStringLiteral("cp1250")})
            for (const QChar d : {QChar(u';'), QChar(u',')})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(b, e, d))) << b << e << d;
}

void TestImport::importsGoodFile()
{
    QFETCH(QString, backend);
    QFETCH(QString, encoding);
    QFETCH(QChar, delimiter);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    exec(c, QStringLiteral("INSERT INTO partner (name, code, city) VALUES ('Stari naziv', '100200309', 'Beograd')"));
    exec(c, QStringLiteral("INSERT INTO partner (name, city) VALUES ('Petar Perić', 'Novi Sad')"));

    // Columns in an order of their own, named by caption or by column, with
    // a quoted name, the Serbian letters and a partner without PIB.
    const QString text = withDelimiter(
        QStringLiteral("pib;NAZIV;Mesto;email\n"
                       "100200309;Staklorez „Đurđević“ d.o.o.;Čačak;prodaja@staklorez.rs\n"
                       "200300400;Šćepanović i sinovi;Niš;\n"
                       ";Petar Perić;Novi Sad;\n"),
        delimiter);
    RegisterImport import(c, RegisterTable::partners());
    import.check(encoded(text, encoding));
    QVERIFY2(import.ok(), qPrintable(import.problemsText()));
    QCOMPARE(import.count(ImportRow::Action::Add), 1);
    QCOMPARE(import.count(ImportRow::Action::Change), 1);
    QCOMPARE(import.count(ImportRow::Action::Same), 1);
    QCOMPARE(import.rows()[0].changed, (QStringList{QStringLiteral("Naziv"), QStringLiteral("Mesto"), QStringLiteral("E-pošta")}));
    import.apply(encoded(text, encoding));

    QSqlQuery q = c.exec(QStringLiteral("SELECT name, city, email FROM partner WHERE code = '100200309'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Staklorez „Đurđević“ d.o.o."));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Čačak"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("prodaja@staklorez.rs"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT city FROM partner WHERE code = '200300400'")).toString(), QStringLiteral("Niš"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 3);

    // Products: a decimal comma or point as the file has them.
    const QString products = withDelimiter(
        // "m2": Windows-1250 has no "²", and a spreadsheet writes the plain digit.
        QStringLiteral("Naziv;Cena po m2;PDV %;Jedinica mere\nStaklo „float“ 4 mm;1.234,5;20;kom\nOgledalo;99.9;10;kom\n"),
        delimiter);
    RegisterImport productImport(c, RegisterTable::products());
    productImport.apply(encoded(products, encoding));
    QVERIFY2(productImport.ok(), qPrintable(productImport.problemsText()));
    QCOMPARE(c.scalar(QStringLiteral("SELECT price FROM product WHERE name = :n"), {{QStringLiteral("n"), QStringLiteral("Staklo „float“ 4 mm")}}).toDouble(), 1234.5);
    QCOMPARE(c.scalar(QStringLiteral("SELECT price FROM product WHERE name = 'Ogledalo'")).toDouble(), 99.9);
}

void TestImport::exportImportsBackUnchanged_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("registerName");
    QTest::addColumn<QChar>("delimiter");
    for (const QString& b : TestDatabase::backends())
        for (const QString& r : {QStringLiteral("partners"), QStringLiteral("products")})
            for (const QChar d : {QChar(u';'), QChar(u',')})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(b, r, d))) << b << r << d;
}

void TestImport::exportImportsBackUnchanged()
{
    QFETCH(QString, backend);
    QFETCH(QString, registerName);
    QFETCH(QChar, delimiter);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    const db::Params partner{{QStringLiteral("n"), QStringLiteral("Staklo, \"Ogledalo\"; Đurić")},
                             {QStringLiteral("a"), QStringLiteral("Kralja Petra 1\nulaz 2")}};
    c.execute(QStringLiteral("INSERT INTO partner (name, address, code, email) VALUES (:n, :a, '101200002', 'a@b.rs')"), partner);
    c.execute(QStringLiteral("INSERT INTO partner (name, city) VALUES ('Bez PIB-a', 'Šabac')"));
    c.execute(QStringLiteral("INSERT INTO partner (name) VALUES ('Razmak  ')"));
    c.execute(QStringLiteral("INSERT INTO product (name, price, tax, unit) VALUES ('Žica; 2,5 mm', 0.1, 20, 'm'), "
                             "('Staklo', 1234.5678, 10, 'm²'), ('Bez cene', NULL, NULL, NULL)"));
    const RegisterTable& table = *RegisterTable::find(registerName);
    const QString before = [&] {
        QStringList rows;
        for (const QStringList& r : RegisterExport::records(c, table, u';'))
            rows << r.join(QLatin1Char('|'));
        return rows.join(QLatin1Char('\n'));
    }();

    const QByteArray file = RegisterExport::file(c, table, delimiter);
    QVERIFY(file.startsWith("\xEF\xBB\xBF"));
    RegisterImport import(c, table);
    import.apply(file);
    QVERIFY2(import.ok(), qPrintable(import.problemsText()));
    QCOMPARE(import.count(ImportRow::Action::Add), 0);
    QCOMPARE(import.count(ImportRow::Action::Change), 0);
    QCOMPARE(import.count(ImportRow::Action::Same), 3);

    // And into an empty database it brings the same records.
    TestDatabase other(backend, true);
    QVERIFY2(other.isOpen(), qPrintable(other.error()));
    RegisterImport fresh(other.connection(), table);
    fresh.apply(file);
    QVERIFY2(fresh.ok(), qPrintable(fresh.problemsText()));
    QCOMPARE(fresh.count(ImportRow::Action::Add), 3);
    QStringList rows;
    for (const QStringList& r : RegisterExport::records(other.connection(), table, u';'))
        rows << r.join(QLatin1Char('|'));
    // Blanks around a value are not kept by an import, nor taken for a change.
    QCOMPARE(rows.join(QLatin1Char('\n')), QString(before).replace(QStringLiteral("Razmak  "), QStringLiteral("Razmak")));
}

void TestImport::productsGetConstraintRow_data()
{
    TestDatabase::addBackends();
}

void TestImport::productsGetConstraintRow()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    RegisterImport import(c, RegisterTable::products());
    import.apply(QByteArrayLiteral("Naziv\nNovi proizvod\n"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemconstraint sc JOIN product p ON p.productid = sc.productid "
                                     "WHERE p.name = 'Novi proizvod'"))
                 .toInt(),
             1);
}

void TestImport::refusesChangedDatabaseAfterPreview_data()
{
    TestDatabase::addBackends();
}

void TestImport::refusesChangedDatabaseAfterPreview()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    const QByteArray file = QByteArrayLiteral("Naziv;PIB\nNovi;777000001\n");
    RegisterImport import(c, RegisterTable::partners());
    import.check(file);
    QCOMPARE(import.count(ImportRow::Action::Add), 1);
    // Another workstation enters the partner while the preview is shown.
    const auto other = tdb.openAnother();
    other->execute(QStringLiteral("INSERT INTO partner (name, code) VALUES ('Novi', '777000001')"));
    QVERIFY_THROWS_EXCEPTION(db::Error, import.apply(file));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 1);
}

void TestImport::commandLine_data()
{
    TestDatabase::addBackends();
}

void TestImport::commandLine()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("dobri.csv"));
    const QString bad = dir.filePath(QStringLiteral("losi.csv"));
    const QString out = dir.filePath(QStringLiteral("izvoz.csv"));
    QFile f(good);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(cp1250(QStringLiteral("Naziv,PIB\n\"Čelik, d.o.o.\",101101107\n")));
    f.close();
    QFile g(bad);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write("Naziv;PIB\nA;1\n;2\n");
    g.close();

    QString o, e;
    QTextStream outS(&o), errS(&e);
    QCOMPARE(console::IoCommand::run(c, QStringLiteral("import"), {QStringLiteral("partners"), bad}, outS, errS), 1);
    errS.flush();
    QVERIFY2(e.contains(QStringLiteral("Red 3: Polje „Naziv“ mora imati vrednost.")), qPrintable(e));
    QCOMPARE(console::IoCommand::run(c, QStringLiteral("import"), {QStringLiteral("partners"), good, QStringLiteral("--check")}, outS, errS), 0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 0);
    QCOMPARE(console::IoCommand::run(c, QStringLiteral("import"), {QStringLiteral("partners"), good}, outS, errS), 0);
    outS.flush();
    QVERIFY2(o.contains(QStringLiteral("Dodato: 1, izmenjeno: 0, bez izmena: 0.")), qPrintable(o));
    QCOMPARE(c.scalar(QStringLiteral("SELECT name FROM partner WHERE code = '101101107'")).toString(), QStringLiteral("Čelik, d.o.o."));
    QCOMPARE(console::IoCommand::run(c, QStringLiteral("export"), {QStringLiteral("partners"), out}, outS, errS), 0);
    QFile exported(out);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(exported.readAll().mid(3)).section(QLatin1String("\r\n"), 1, 1),
             QStringLiteral("Čelik, d.o.o.;;;;101101107;;;;;;da"));
    QCOMPARE(console::IoCommand::run(c, QStringLiteral("import"), {QStringLiteral("customers"), good}, outS, errS), 2);
    QVERIFY(!console::IoCommand::handles(QStringLiteral("export"), {QStringLiteral("sheets"), out}));
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
