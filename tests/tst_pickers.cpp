/*
 * Checks the search dialogs for partners, products and warehouses by sending them keys and header
 * clicks, much as a user would. A test fills a database, creates a picker on its connection,
 * narrows the list through the search box and accepts or cancels; record() then turns the chosen
 * row into a descriptor, which is compared with the inserted data. The view's model is read after
 * filtering and sorting, so the expected lists are in display order. Many expected counts and
 * orders follow from the sample rows below, so changing those rows means changing the tests too.
 */
#include "console/pickers/PartnerPicker.h"
#include "console/pickers/PickerFilterModel.h"
#include "console/pickers/ProductPicker.h"
#include "console/pickers/WarehousePicker.h"
#include "support/TestDatabase.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using console::PickerDialog;

namespace {

// Fields stand in the order name, address, zip, city, code, number, email, and are bound by
// position further down. Two partners share the city Novi Sad, which gives the search "novi" two
// hits. The partner test expects exactly five rows before anything is typed.
void addPartners(db::Connection& c)
{
    const QVector<QStringList> rows = {
        {"Staklorez d.o.o.", "Bulevar oslobođenja 112", "21000", "Novi Sad", "104563218", "20456781", "nabavka@staklorez.example"},
        {"Gradnja Morava a.d.", "Kneza Miloša 45", "18000", "Niš", "101874552", "07123456", "kancelarija@morava.example"},
        {"Dom i bašta Kovačević", "Cara Dušana 7", "11080", "Zemun", "108965231", "63512877", "kovacevic@domibasta.example"},
        {"Enterijer Lazić s.z.r.", "Vojvode Putnika 23", "34000", "Kragujevac", "109332874", "64120953", "info@lazic.example"},
        {"Novosadska roletna", "Futoška 4", "21000", "Novi Sad", "100200300", "11122233", "prodaja@roletna.example"},
    };
    for (const QStringList& p : rows)
        c.execute(QStringLiteral("INSERT INTO partner (name, address, zip, city, code, number, email) "
                                 "VALUES (:n, :a, :z, :c, :k, :b, :e)"),
                  {{"n", p[0]}, {"a", p[1]}, {"z", p[2]}, {"c", p[3]}, {"k", p[4]}, {"b", p[5]}, {"e", p[6]}});
}

// All prices differ, so sorting by price has just one right order. Only "Zaptivna guma" has tax
// 10, which lets the record test notice values taken from another row.
void addProducts(db::Connection& c)
{
    const QVector<std::tuple<QString, double, double>> rows = {
        {"Staklo float 4 mm", 2400, 20}, {"Roletna PVC", 3900, 20},  {"Mrežica", 380, 20},
        {"Lajsna", 190, 20},             {"Zaptivna guma", 120, 10}, {"Aluminijumski profil", 650, 20},
    };
    for (const auto& [name, price, tax] : rows)
        c.execute(QStringLiteral("INSERT INTO product (name, price, tax, unit) VALUES (:n, :p, :t, 'm')"),
                  {{"n", name}, {"p", price}, {"t", tax}});
}

// Types text key by key, as a user would, letters with marks included.
void typeText(QWidget* widget, const QString& text)
{
    // Each character travels as the event's text with an unknown key code. QTest::keyClicks() goes
    // through Latin-1, which has no š, č or đ, so it serves only for plain letters in these tests.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The name shown in the current row.
QString currentName(const PickerDialog& d)
{
    // Empty when no row is current, as after a search without hits. Index 1 is the name, the same
    // column that shownNames() reads.
    const QVector<QVariant> v = d.selectedValues();
    return v.isEmpty() ? QString() : v[1].toString();
}

QStringList shownNames(const PickerDialog& d)
{
    // Goes through the view's own model, so rows hidden by the filter are absent and the order is
    // the one on screen.
    QStringList out;
    auto* model = d.view()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 1).data().toString();
    return out;
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void searchKey_data();
    void searchKey();

    void partnerFiltersAsYouTypeAndPicksWithEnter_data();
    void partnerFiltersAsYouTypeAndPicksWithEnter();
    void escapeCancels_data() { TestDatabase::addBackends(); }
    void escapeCancels();
    void typingInTheListGoesToTheSearchBox();
    void columnsSortByTheirTitles();
    void productRecord_data() { TestDatabase::addBackends(); }
    void productRecord();
    void warehouseRecord();
    void tenThousandRows();
};

void TestPickers::searchKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("case") << "Roletna PVC" << "roletna pvc";
    QTest::newRow("č ć š ž") << "Čačak Ćuprija Šabac Žabalj" << "cacak cuprija sabac zabalj";
    // A case of its own: Unicode splits č or š into a letter and a mark, but not đ, so stripping
    // marks alone would leave it unchanged.
    QTest::newRow("đ") << "Đorđević" << "dordevic";
    QTest::newRow("digits and signs stay") << "4 mm / 20%" << "4 mm / 20%";
}

void TestPickers::searchKey()
{
    QFETCH(QString, text);
    // QTEST compares the result with the "key" column of the current data row.
    QTEST(console::PickerFilterModel::searchKey(text), "key");
}

void TestPickers::partnerFiltersAsYouTypeAndPicksWithEnter_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("picked");

    const QStringList backends = TestDatabase::backends();
    for (const QString& b : backends) {
        // newRow() copies the name it is given, so the temporary string built here may go away
        // when the lambda returns.
        const auto row = [&b](const char* name) -> QTestData& { return QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(name))); };
        // Both hits come from the city Novi Sad, not from the names: "Novosadska" does not contain
        // "novi". They are listed by name, so Novosadska roletna is first and is what Enter takes
        // when no arrow is pressed.
        row("one word, first match") << b << "novi" << QStringList{"Novosadska roletna", "Staklorez d.o.o."} << 0
                                     << "Novosadska roletna";
        row("arrow down picks the next") << b << "novi" << QStringList{"Novosadska roletna", "Staklorez d.o.o."} << 1
                                         << "Staklorez d.o.o.";
        row("arrows stop at the last row") << b << "novi" << QStringList{"Novosadska roletna", "Staklorez d.o.o."} << 5
                                           << "Staklorez d.o.o.";
        // Words are matched separately and all must be found. "sad" alone fits both partners from
        // Novi Sad; "futoška" is in the address of only one. The order of the words need not
        // follow the columns.
        row("two words in two columns") << b << "sad futoška" << QStringList{"Novosadska roletna"} << 0
                                        << "Novosadska roletna";
        // Finds "Kneza Miloša 45": the marks are ignored in the data, and the row after this one
        // shows that they may also be typed.
        row("without the marks") << b << "kneza milosa" << QStringList{"Gradnja Morava a.d."} << 0
                                 << "Gradnja Morava a.d.";
        row("with the marks") << b << "Miloša" << QStringList{"Gradnja Morava a.d."} << 0 << "Gradnja Morava a.d.";
        row("by e-mail") << b << "kovacevic@" << QStringList{"Dom i bašta Kovačević"} << 0 << "Dom i bašta Kovačević";
        row("by post code") << b << "18000" << QStringList{"Gradnja Morava a.d."} << 0 << "Gradnja Morava a.d.";
        row("nothing matches") << b << "beograd" << QStringList{} << 0 << "";
    }
}

void TestPickers::partnerFiltersAsYouTypeAndPicksWithEnter()
{
    QFETCH(QString, backend);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QFETCH(int, downs);
    QFETCH(QString, picked);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    addPartners(tdb.connection());

    const auto dialog = console::PartnerPicker::create(tdb.connection());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->visibleRowCount(), 5);
    // The search box must have the focus on opening, so that the user can type without clicking
    // first.
    QCOMPARE(QApplication::focusWidget(), dialog->searchEdit());

    // Letter by letter, as the user types: the list follows every key.
    int previous = dialog->visibleRowCount();
    for (const QChar ch : typed) {
        typeText(dialog->searchEdit(), ch);
        // A longer search text may keep or narrow the list but never bring rows back, so the count
        // must not grow from one key to the next.
        QVERIFY(dialog->visibleRowCount() <= previous);
        previous = dialog->visibleRowCount();
    }
    QCOMPARE(dialog->searchEdit()->text(), typed);
    QCOMPARE(shownNames(*dialog), shown);

    for (int i = 0; i < downs; ++i)
        QTest::keyClick(dialog->searchEdit(), Qt::Key_Down);
    // Down moves the current row in the list while the keyboard stays with the search box, so
    // typing can go on and Enter is sent to the box.
    QCOMPARE(QApplication::focusWidget(), dialog->searchEdit());
    QTest::keyClick(dialog->searchEdit(), Qt::Key_Return);

    host::TPartnerDesc partner;
    if (picked.isEmpty()) {
        // With no row to pick, Enter must neither close the dialog nor let record() report
        // success. The checks further down need a filled descriptor, so the test ends here.
        QVERIFY2(dialog->isVisible(), "Enter with nothing to pick keeps the dialog open");
        QVERIFY(!console::PartnerPicker::record(*dialog, partner));
        return;
    }
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(console::PartnerPicker::record(*dialog, partner));
    QCOMPARE(partner.Name, picked);
    // The id is looked up by name instead of being written out, so the test does not depend on how
    // a backend numbers its rows. This needs the partner names to be unique.
    const QVariant id = tdb.connection().scalar(QStringLiteral("SELECT partnerid FROM partner WHERE name = :n"), {{"n", picked}});
    QCOMPARE(partner.PartnerID, id.toInt());
    const QVariant city = tdb.connection().scalar(QStringLiteral("SELECT city FROM partner WHERE name = :n"), {{"n", picked}});
    QCOMPARE(partner.City, city.toString());
    QVERIFY(!partner.Address.isEmpty());
    QVERIFY(partner.Email.contains(QLatin1Char('@')));
}

void TestPickers::escapeCancels()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    addPartners(tdb.connection());
    const auto dialog = console::PartnerPicker::create(tdb.connection());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Leaves one row, the partner from Niš, so there is something to pick and Escape must still
    // reject it. A single press has to close the dialog, even with text in the search box.
    typeText(dialog->searchEdit(), QStringLiteral("niš"));
    QCOMPARE(dialog->visibleRowCount(), 1);
    QTest::keyClick(dialog->searchEdit(), Qt::Key_Escape);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
}

void TestPickers::typingInTheListGoesToTheSearchBox()
{
    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    addProducts(tdb.connection());
    const auto dialog = console::ProductPicker::create(tdb.connection());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->view()->setFocus();
    // All four keys are aimed at the list, even once the focus has moved to the search box, so
    // each of them has to be passed on for "lajs" to arrive whole.
    QTest::keyClicks(dialog->view(), QStringLiteral("lajs"));
    QCOMPARE(dialog->searchEdit()->text(), QStringLiteral("lajs"));
    QCOMPARE(QApplication::focusWidget(), dialog->searchEdit());
    QCOMPARE(shownNames(*dialog), QStringList{"Lajsna"});
    // The focus goes back to the list before each further key, because Backspace and Enter must
    // work from there as well: Backspace shortens the search to "laj", and Enter accepts the row.
    dialog->view()->setFocus();
    QTest::keyClick(dialog->view(), Qt::Key_Backspace);
    QCOMPARE(dialog->searchEdit()->text(), QStringLiteral("laj"));
    dialog->view()->setFocus();
    QTest::keyClick(dialog->view(), Qt::Key_Return);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(currentName(*dialog), QStringLiteral("Lajsna"));
}

void TestPickers::columnsSortByTheirTitles()
{
    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    addProducts(tdb.connection());
    const auto dialog = console::ProductPicker::create(tdb.connection());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // By name at first, in the language's order (Lajsna before Mrežica before Roletna).
    QCOMPARE(shownNames(*dialog), (QStringList{"Aluminijumski profil", "Lajsna", "Mrežica", "Roletna PVC",
                                               "Staklo float 4 mm", "Zaptivna guma"}));

    QHeaderView* header = dialog->view()->horizontalHeader();
    const int priceColumn = 3;
    QCOMPARE(dialog->view()->model()->headerData(priceColumn, Qt::Horizontal).toString(), QStringLiteral("Cena"));
    // Section positions are relative to the header's viewport, so the click is sent to that
    // viewport, 5 pixels past the column's left edge and halfway down.
    const QPoint onPrice(header->sectionViewportPosition(priceColumn) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onPrice);
    QCOMPARE(shownNames(*dialog).first(), QStringLiteral("Zaptivna guma"));
    // This check tells numbers from text: by value 3900 is the highest price, while sorted as text
    // "650" would come after "3900" and put Aluminijumski profil last.
    QCOMPARE(shownNames(*dialog).last(), QStringLiteral("Roletna PVC"));
    // A second click on the same title reverses the order, so the 3900 product moves to the top.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onPrice);
    QCOMPARE(shownNames(*dialog).first(), QStringLiteral("Roletna PVC"));

    // A filter keeps the chosen order, and the first row left is the one picked.
    QTest::keyClicks(dialog->searchEdit(), QStringLiteral("l"));
    // Still by falling price: 3900, 2400, 650, 190. Mrežica and Zaptivna guma drop out because
    // they have no "l".
    QCOMPARE(shownNames(*dialog), (QStringList{"Roletna PVC", "Staklo float 4 mm", "Aluminijumski profil", "Lajsna"}));
    QCOMPARE(currentName(*dialog), QStringLiteral("Roletna PVC"));
}

void TestPickers::productRecord()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    addProducts(tdb.connection());
    const auto dialog = console::ProductPicker::create(tdb.connection());
    QTest::keyClicks(dialog->searchEdit(), QStringLiteral("guma"));
    // Key_Enter is the keypad key; the other tests send Key_Return, so both ways of accepting are
    // covered. The dialog is never shown here, and the keys go straight to its search box.
    QTest::keyClick(dialog->searchEdit(), Qt::Key_Enter);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    host::TProductDesc p;
    QVERIFY(console::ProductPicker::record(*dialog, p));
    QCOMPARE(p.Name, QStringLiteral("Zaptivna guma"));
    QCOMPARE(p.Price, 120.0);
    QCOMPARE(p.Tax, 10.0);
    QCOMPARE(p.ProductID,
             tdb.connection().scalar(QStringLiteral("SELECT productid FROM product WHERE name = 'Zaptivna guma'")).toInt());
}

void TestPickers::warehouseRecord()
{
    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    tdb.connection().execute(QStringLiteral("INSERT INTO warehouse (name) VALUES ('Glavni magacin'), ('Stovarište Zemun')"));
    const auto dialog = console::WarehousePicker::create(tdb.connection());
    // Typed without the mark, it must find "Stovarište Zemun", so the warehouse list uses the same
    // folding of letters as the partner list.
    QTest::keyClicks(dialog->searchEdit(), QStringLiteral("stovariste"));
    QTest::keyClick(dialog->searchEdit(), Qt::Key_Return);
    host::TWarehouseDesc w;
    QVERIFY(console::WarehousePicker::record(*dialog, w));
    QCOMPARE(w.Name, QStringLiteral("Stovarište Zemun"));
    // The insert names no ids, so the 2 rests on the database numbering the rows from 1 in the
    // order given. A warehouse inserted before these would change it.
    QCOMPARE(w.WarehouseID, 2);
}

void TestPickers::tenThousandRows()
{
    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    {
        // One transaction for all rows, since SQLite would otherwise commit each insert on its
        // own, which is far slower. It is committed and its block closed before the picker is
        // created.
        db::Connection::Transaction tx(tdb.connection());
        for (int i = 1; i <= 10000; ++i)
            tdb.connection().execute(QStringLiteral("INSERT INTO product (name, price, tax) VALUES (:n, :p, 20)"),
                                     {{"n", QStringLiteral("Artikal %1").arg(i, 5, 10, QLatin1Char('0'))}, {"p", i}});
        tx.commit();
    }
    const auto dialog = console::ProductPicker::create(tdb.connection());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->visibleRowCount(), 10000);
    QTest::keyClicks(dialog->searchEdit(), QStringLiteral("0471"));
    // 00471 and 04710 to 04719.
    QCOMPARE(dialog->visibleRowCount(), 11);
    // How far a page moves depends on the height of the list, so the test does not name the row it
    // expects; it only requires that the picked product is one of the eleven hits.
    QTest::keyClick(dialog->searchEdit(), Qt::Key_PageDown);
    QTest::keyClick(dialog->searchEdit(), Qt::Key_Return);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    host::TProductDesc p;
    QVERIFY(console::ProductPicker::record(*dialog, p));
    QVERIFY2(p.Name.contains(QStringLiteral("0471")), qPrintable(p.Name));
}

// Defines main() for this test, so it has to be built as a program of its own, apart from any
// other test that uses the same macro.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
