#include "console/io/ImportPreviewDialog.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestDatabase.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using console::ImportPreviewDialog;
using console::RegisterTable;

// The preview a register shows before an import writes: what it adds and
// changes, or why the file is refused, on both backends.
class TestImportDialog : public QObject {
    Q_OBJECT
private slots:
    void previewThenImport_data() { TestDatabase::addBackends(); }
    void previewThenImport();
    void badFileCannotBeImported_data() { TestDatabase::addBackends(); }
    void badFileCannotBeImported();
};

namespace {

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("uvoz.csv"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QPushButton* importButton(ImportPreviewDialog& d)
{
    return d.findChild<QPushButton*>(QStringLiteral("importButton"));
}

} // namespace

void TestImportDialog::previewThenImport()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    c.execute(QStringLiteral("INSERT INTO product (name, price) VALUES ('Staklo', 10), ('Ogledalo', 30)"));
    QTemporaryDir dir;
    const QString path = writeFile(dir, "Naziv;Cena po m2\nOgledalo;30\nStaklo;12,5\nKaljeno staklo;40\n");

    ImportPreviewDialog dialog(c, RegisterTable::products(), path);
    QCOMPARE(dialog.summaryLabel()->text(), QStringLiteral("Za dodavanje: 1, za izmenu: 1, bez izmena: 1."));
    QTableWidget* rows = dialog.rowsTable();
    QCOMPARE(rows->rowCount(), 3);
    // What is written comes first: the new product, then the change with its column.
    QCOMPARE(rows->item(0, 1)->text(), QStringLiteral("Dodaje se"));
    QCOMPARE(rows->item(0, 2)->text(), QStringLiteral("Kaljeno staklo"));
    QCOMPARE(rows->item(1, 0)->text(), QStringLiteral("3"));
    QCOMPARE(rows->item(1, 3)->text(), QStringLiteral("Cena po m²"));
    QCOMPARE(rows->item(2, 1)->text(), QStringLiteral("Bez izmena"));
    // Nothing is written before the user agrees.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM product")).toInt(), 2);

    QVERIFY(importButton(dialog)->isEnabled());
    importButton(dialog)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(c.scalar(QStringLiteral("SELECT price FROM product WHERE name = 'Staklo'")).toDouble(), 12.5);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM product")).toInt(), 3);
}

void TestImportDialog::badFileCannotBeImported()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    QTemporaryDir dir;
    const QString path = writeFile(dir, "Naziv,PIB,E-pošta\nDobar,101200002,\n,102200003,\nTreći,777000001,ne\n");
    ImportPreviewDialog dialog(tdb.connection(), RegisterTable::partners(), path);
    QVERIFY(!importButton(dialog)->isEnabled());
    QTableWidget* rows = dialog.rowsTable();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->item(0, 0)->text(), QStringLiteral("3"));
    QCOMPARE(rows->item(0, 1)->text(), QStringLiteral("Polje „Naziv“ mora imati vrednost."));
    QCOMPARE(rows->item(1, 0)->text(), QStringLiteral("4"));
    QVERIFY(dialog.summaryLabel()->text().contains(QStringLiteral("Ništa nije upisano")));
    QCOMPARE(tdb.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM partner")).toInt(), 0);
}

QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
