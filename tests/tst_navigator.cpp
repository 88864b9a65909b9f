#include "data/SalesheetDMUnit.h"
#include "host/Services.h"
#include "resources/SalesheetResourceString.h"
#include "support/DateRecorder.h"
#include "support/MessageBoxRecorder.h"
#include "support/BulkSheets.h"
#include "support/ModuleFixture.h"
#include "ui/SalesheetNavigatorUnit.h"
#include "data/SalesheetSearch.h"
#include "commands/SheetExportCommand.h"
#include "commands/SheetsCommand.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

using Editor = widgets::ValueListEditor::EditorKind;
using KeyValues = QList<QPair<QString, QString>>;

namespace {

// Five sheets by three users for three partners, in every status:
//   id docname date        partner  issuer status closed by  comment
//   1  12/24   2024-03-01  1        1      0      -          Ivan's porudžbina   (advance 1500.5)
//   2  120/24  2024-03-05  2        2      1      3          C:\staklo
//   3  212/24  2024-02-10  1        3      2      2          C:staklo
//   4  13/24   2024-03-05  3        1      1      1          hitno, "do petka"
//   5  7/24    2024-01-15  2        2      0      -          dva\nreda
// The list's order is 13/24, 120/24, 12/24, 212/24, 7/24.
void seed(ModuleFixture& f)
{
    db::Connection& c = f.connection();
    c.exec(QStringLiteral("INSERT INTO user (userid, username, firstname, lastname) VALUES (2, 'petar', 'Petar', 'Petrović')"));
    c.exec(QStringLiteral("INSERT INTO user (userid, username, firstname, lastname) VALUES (3, 'ana', 'Ana', 'Marković')"));
    c.exec(QStringLiteral("INSERT INTO partner (partnerid, name) VALUES (2, 'Prozori Nikolić')"));
    c.exec(QStringLiteral("INSERT INTO partner (partnerid, name) VALUES (3, 'Kuća, stakla i ogledala')"));
    struct Sheet {
        const char* docname;
        const char* date;
        int partner, user;
        const char* status;
        int closedBy;
        QString comment;
        QVariant advance;
    };
    const Sheet sheets[] = {
        {"12/24", "2024-03-01", 1, 1, "0", 0, QStringLiteral("Ivan's porudžbina"), 1500.5},
        {"120/24", "2024-03-05", 2, 2, "1", 3, QStringLiteral("C:\\staklo"), {}},
        {"212/24", "2024-02-10", 1, 3, "2", 2, QStringLiteral("C:staklo"), {}},
        {"13/24", "2024-03-05", 3, 1, "1", 1, QStringLiteral("hitno, \"do petka\""), {}},
        {"7/24", "2024-01-15", 2, 2, "0", 0, QStringLiteral("dva\nreda"), {}},
    };
    for (const Sheet& s : sheets)
        c.exec(QStringLiteral("INSERT INTO salesheet (docname, documentdate, partnerid, userid, status, closedby, comment, advpayment) "
                              "VALUES (:n, :d, :p, :u, :s, :c, :m, :a)"),
               {{QStringLiteral("n"), QString::fromUtf8(s.docname)}, {QStringLiteral("d"), QString::fromLatin1(s.date)},
                {QStringLiteral("p"), s.partner}, {QStringLiteral("u"), s.user}, {QStringLiteral("s"), QString::fromLatin1(s.status)},
                {QStringLiteral("c"), s.closedBy ? QVariant(s.closedBy) : QVariant()}, {QStringLiteral("m"), s.comment},
                {QStringLiteral("a"), s.advance}});
}

QStringList listed()
{
    QStringList names;
    const db::Query& q = *SalesheetDM->SalesheetZQ;
    if (!q.isActive())
        return {QStringLiteral("(closed)")};
    for (int r = 0; r < q.recordCount(); ++r)
        names << q.valueAt(r, SalesheetDM->SalesheetZQdocname->index()).toString();
    return names;
}

bool showActive(QWidget* w)
{
    w->resize(320, 400);
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// Clicks the button at the end of a row's value editor, as the user does.
bool clickRowButton(TSalesheetNavigatorForm& n, const QString& key)
{
    n.SearchVLE->setFocus();
    n.SearchVLE->setCurrentCell(n.SearchVLE->rowOf(key), 1);
    auto* editor = qobject_cast<QLineEdit*>(n.SearchVLE->activeEditor());
    if (!editor)
        return false;
    const QList<QToolButton*> buttons = editor->findChildren<QToolButton*>();
    if (buttons.size() != 1)
        return false;
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    return true;
}

const QString selectText = TSalesheetDM::SalesheetSelectLines().join(QLatin1Char('\n')) + QLatin1Char('\n');

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT

private slots:
    void keysCaptionsAndEditors_data();
    void keysCaptionsAndEditors();
    void statement_data();
    void statement();
    void search_data();
    void search();
    void dateThatIsNotADateIsRefused_data();
    void dateThatIsNotADateIsRefused();
    void datePickerWritesTheDate_data();
    void datePickerWritesTheDate();
    void partnerPicker_data();
    void partnerPicker();
    void enterStartsTheSearch_data();
    void enterStartsTheSearch();
    void clearingTheKeys();
    void longListShowsAtOnce_data() { TestDatabase::addBackends(); }
    void longListShowsAtOnce();
    void sheetsCommand_data();
    void sheetsCommand();
    void exportCommandPicksAsTheSearch_data() { TestDatabase::addBackends(); }
    void exportCommandPicksAsTheSearch();
};

void TestNavigator::keysCaptionsAndEditors_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected data module: set up at once") << true;
    QTest::newRow("no connection yet: keys without captions") << false;
}

void TestNavigator::keysCaptionsAndEditors()
{
    QFETCH(bool, connected);
    ModuleFixture f(QStringLiteral("sqlite"));
    if (!connected)
        f.connection().disconnect();
    TSalesheetNavigatorForm n;
    QCOMPARE(n.SearchKeysReady, connected);

    const QStringList keys{"number", "datefrom", "dateto", "responsiblefirstname", "responsiblelastname",
                           "partner", "status", "closedbyfirstname", "closedbylastname", "comment"};
    QStringList rowKeys, values;
    for (int r = 0; r < n.SearchVLE->rowCount(); ++r) {
        rowKeys << n.SearchVLE->keyAt(r);
        values << n.SearchVLE->value(n.SearchVLE->keyAt(r));
    }
    QCOMPARE(rowKeys, keys);
    QCOMPARE(values, QStringList(10, QString()));
    if (!connected) {
        QCOMPARE(n.SearchVLE->caption(QStringLiteral("number")), QStringLiteral("number"));
        f.connection().connect();
        n.SetSearchProps();
    }

    const QStringList captions{"Broj", "Od datuma", "Do datuma", "Ime odg. osobe", "Prezime odg. osobe",
                               "Partner", "Status", "Ime odg. osobe", "Prezime odg. osobe", "Komentar"};
    const QList<Editor> editors{Editor::Text, Editor::Ellipsis, Editor::Ellipsis, Editor::Text, Editor::Text,
                                Editor::Ellipsis, Editor::PickList, Editor::Text, Editor::Text, Editor::Text};
    QStringList shownCaptions;
    QList<Editor> shownEditors;
    for (const QString& key : keys) {
        shownCaptions << n.SearchVLE->caption(key);
        shownEditors << n.SearchVLE->editorKind(key);
    }
    QCOMPARE(shownCaptions, captions);
    QCOMPARE(shownEditors, editors);
    QCOMPARE(n.SearchVLE->pickList(QStringLiteral("status")), (QStringList{"Otvoren", "Aktivan", "Zatvoren"}));
    QCOMPARE(n.SearchVLE->currentRow(), 0);
}

// Delete takes back a chosen status, "Očisti" empties every key, and the two
// pairs of person names say which person they are.
void TestNavigator::clearingTheKeys()
{
    ModuleFixture f(QStringLiteral("sqlite"));
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    TSalesheetNavigatorForm n;
    QVERIFY(showActive(&n));
    widgets::ValueListEditor* vle = n.SearchVLE;

    vle->setFocus();
    vle->setCurrentCell(vle->rowOf(QStringLiteral("status")), 1);
    auto* status = qobject_cast<QComboBox*>(vle->activeEditor());
    QVERIFY(status);
    status->setCurrentIndex(2);
    QTest::keyClick(status, Qt::Key_Delete);
    vle->commitEdit();
    QCOMPARE(vle->value(QStringLiteral("status")), QString());

    vle->setValue(QStringLiteral("number"), QStringLiteral("12"));
    vle->setValue(QStringLiteral("datefrom"), QStringLiteral("2024-03-01"));
    vle->setCurrentCell(vle->rowOf(QStringLiteral("comment")), 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hitno"));
    QTest::mouseClick(n.ClearButton, Qt::LeftButton);
    QCOMPARE(n.ClearButton->text(), QStringLiteral("Očisti"));
    for (int r = 0; r < vle->rowCount(); ++r)
        QCOMPARE(vle->value(vle->keyAt(r)), QString());
    // Nothing typed before is searched for after the keys were cleared.
    n.FindButtonClick();
    QCOMPARE(vle->value(QStringLiteral("comment")), QString());

    const auto hint = [vle](const char* key) { return vle->item(vle->rowOf(QString::fromLatin1(key)), 0)->toolTip(); };
    QVERIFY2(hint("responsiblefirstname").contains(QStringLiteral("Izdao")), qPrintable(hint("responsiblefirstname")));
    QCOMPARE(hint("responsiblelastname"), hint("responsiblefirstname"));
    QVERIFY2(hint("closedbylastname").contains(QStringLiteral("Preuzeo")), qPrintable(hint("closedbylastname")));
    QCOMPARE(hint("closedbyfirstname"), hint("closedbylastname"));
}

void TestNavigator::statement_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<KeyValues>("values");
    QTest::addColumn<QString>("where");
    QTest::addColumn<db::Params>("params");
    QTest::addColumn<db::Params>("mariadbParams"); // where the server's patterns differ
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray backendName = backend.toUtf8();
        const char* b = backendName.constData();
        QTest::addRow("%s: no keys, no filter", b) << backend << KeyValues{} << QString() << db::Params{} << db::Params{};
        QTest::addRow("%s: each key in its order", b)
            << backend
            << KeyValues{{"comment", "k"}, {"closedbylastname", "cl"}, {"closedbyfirstname", "cf"}, {"status", "Zatvoren"},
                         {"partner", "p"}, {"responsiblelastname", "rl"}, {"responsiblefirstname", "rf"},
                         {"dateto", "5.3.2024."}, {"datefrom", "2024-03-01"}, {"number", "12"}}
            << QStringLiteral("WHERE s.docname LIKE :number AND s.documentdate >= :datefrom AND s.documentdate <= :dateto"
                              " AND u.firstname LIKE :responsiblefirstname AND u.lastname LIKE :responsiblelastname"
                              " AND p.name LIKE :partner AND s.status = '2' AND u2.firstname LIKE :closedbyfirstname"
                              " AND u2.lastname LIKE :closedbylastname AND s.comment LIKE :comment")
            << db::Params{{"number", "12%"}, {"datefrom", "2024-03-01"}, {"dateto", "2024-03-05"},
                          {"responsiblefirstname", "rf%"}, {"responsiblelastname", "rl%"}, {"partner", "p%"},
                          {"closedbyfirstname", "cf%"}, {"closedbylastname", "cl%"}, {"comment", "k%"}}
            << db::Params{};
        QTest::addRow("%s: status that matches no entry adds nothing", b)
            << backend << KeyValues{{"status", "Zatvorena"}} << QString() << db::Params{} << db::Params{};
        QTest::addRow("%s: quote stays a bound value", b)
            << backend << KeyValues{{"partner", "x' OR '1'='1"}} << QStringLiteral("WHERE p.name LIKE :partner")
            << db::Params{{"partner", "x' OR '1'='1%"}} << db::Params{};
        QTest::addRow("%s: backslash matched as typed", b)
            << backend << KeyValues{{"comment", "C:\\s"}} << QStringLiteral("WHERE s.comment LIKE :comment")
            << db::Params{{"comment", "C:\\s%"}} << db::Params{{"comment", "C:\\\\s%"}};
    }
}

void TestNavigator::statement()
{
    QFETCH(QString, backend);
    QFETCH(KeyValues, values);
    QFETCH(QString, where);
    QFETCH(db::Params, params);
    QFETCH(db::Params, mariadbParams);
    ModuleFixture f(backend);
    TSalesheetNavigatorForm n;
    for (const auto& [key, value] : values)
        n.SearchVLE->setValue(key, value);
    QString statement = QStringLiteral("previous");
    db::Params bound;
    n.ParseSQL(statement, bound);
    QCOMPARE(statement, selectText + where);
    QCOMPARE(bound, f.connection().dialect().backend() == db::Backend::MariaDB && !mariadbParams.isEmpty() ? mariadbParams : params);
}

void TestNavigator::search_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<KeyValues>("values");
    QTest::addColumn<QStringList>("found");
    const QStringList all{"13/24", "120/24", "12/24", "212/24", "7/24"};
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray backendName = backend.toUtf8();
        const char* b = backendName.constData();
        auto row = [&](const char* name, const KeyValues& values, const QStringList& found) {
            QTest::addRow("%s: %s", b, name) << backend << values << found;
        };
        row("no keys: every sheet, newest first", {}, all);
        row("number is a prefix", {{"number", "12"}}, {"120/24", "12/24"});
        row("underscore is one character", {{"number", "1_/"}}, {"13/24", "12/24"});
        row("percent is any text", {{"number", "%2/"}}, {"12/24", "212/24"});
        row("from date inclusive", {{"datefrom", "2024-03-01"}}, {"13/24", "120/24", "12/24"});
        row("to date inclusive", {{"dateto", "2024-03-01"}}, {"12/24", "212/24", "7/24"});
        row("dates typed the local way", {{"datefrom", "01.03.2024"}, {"dateto", "5.3.2024."}}, {"13/24", "120/24", "12/24"});
        row("one day", {{"datefrom", "2024-03-05"}, {"dateto", "2024-03-05"}}, {"13/24", "120/24"});
        row("issuer first name", {{"responsiblefirstname", "Pe"}}, {"120/24", "7/24"});
        row("issuer last name alone keeps sheets nobody took", {{"responsiblelastname", "Petrović"}}, {"120/24", "7/24"});
        row("partner", {{"partner", "Prozori"}}, {"120/24", "7/24"});
        row("partner with a comma", {{"partner", "Kuća, st"}}, {"13/24"});
        row("status Otvoren", {{"status", "Otvoren"}}, {"12/24", "7/24"});
        row("status Aktivan", {{"status", "Aktivan"}}, {"13/24", "120/24"});
        row("status Zatvoren", {{"status", "Zatvoren"}}, {"212/24"});
        row("status matching no entry is ignored", {{"status", "zatvoreni"}}, all);
        row("closed by first name", {{"closedbyfirstname", "Ana"}}, {"120/24"});
        row("closed by last name alone", {{"closedbylastname", "Petrović"}}, {"212/24"});
        row("closed by anyone leaves out sheets nobody took", {{"closedbyfirstname", "%"}}, {"13/24", "120/24", "212/24"});
        row("quote searched literally", {{"comment", "Ivan's"}}, {"12/24"});
        row("quote cannot widen the search", {{"comment", "x' OR '1'='1"}}, {});
        row("backslash searched literally", {{"comment", "C:\\s"}}, {"120/24"});
        row("double quote searched literally", {{"comment", "hitno, \"do"}}, {"13/24"});
        row("several keys", {{"number", "1"}, {"status", "Aktivan"}, {"datefrom", "2024-03-02"}}, {"13/24", "120/24"});
        row("several keys, nothing in common", {{"number", "7"}, {"partner", "Staklorez"}}, {});
    }
}

void TestNavigator::search()
{
    QFETCH(QString, backend);
    QFETCH(KeyValues, values);
    QFETCH(QStringList, found);
    ModuleFixture f(backend);
    seed(f);
    MessageBoxRecorder boxes;
    TSalesheetNavigatorForm n;
    for (const auto& [key, value] : values)
        n.SearchVLE->setValue(key, value);
    QTest::mouseClick(n.FindButton, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(listed(), found);
    QCOMPARE(SalesheetDM->SalesheetZQ->recNo(), found.isEmpty() ? -1 : 0);
    QCOMPARE(SalesheetDM->SalesheetZQ->sortedFields(), QStringLiteral("documentdate DESC, salesheetid DESC"));
}

// Every sheet of a long list: the first screen is there at once, newest first,
// and the rest follows while the event loop runs. A search reads its rows at once.
void TestNavigator::longListShowsAtOnce()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    seed(f);
    InsertBulkSheets(f.connection(), 1000);
    TSalesheetNavigatorForm n;
    const db::Query& q = *SalesheetDM->SalesheetZQ;
    n.FindButton->click();
    QVERIFY(q.isFetching());
    QCOMPARE(q.recordCount(), TSalesheetSearch::FirstScreenRows);
    QCOMPARE(listed().mid(0, 3), (QStringList{"13/24", "120/24", "12/24"}));
    QTRY_VERIFY(!q.isFetching());
    QCOMPARE(q.recordCount(), 1005);
    const int date = SalesheetDM->SalesheetZQdocumentdate->index();
    const int id = SalesheetDM->SalesheetZQsalesheetid->index();
    for (int r = 1; r < q.recordCount(); ++r) {
        const QDate a = q.valueAt(r - 1, date).toDate(), b = q.valueAt(r, date).toDate();
        QVERIFY(a > b || (a == b && q.valueAt(r - 1, id).toLongLong() > q.valueAt(r, id).toLongLong()));
    }

    n.SearchVLE->setValue(QStringLiteral("number"), QStringLiteral("1"));
    n.FindButton->click();
    QVERIFY(!q.isFetching());
    QCOMPARE(q.recordCount(), 114);  // 1, 10-19 and 100-199 of the long list, 12/24, 120/24 and 13/24
}

void TestNavigator::dateThatIsNotADateIsRefused_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("caption");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray backendName = backend.toUtf8();
        const char* b = backendName.constData();
        QTest::addRow("%s: no such day", b) << backend << "datefrom" << "2024-02-30" << "Od datuma";
        QTest::addRow("%s: no such month, local form", b) << backend << "dateto" << "1.13.2024" << "Do datuma";
        QTest::addRow("%s: a word", b) << backend << "datefrom" << "juče" << "Od datuma";
        QTest::addRow("%s: year first without dashes", b) << backend << "dateto" << "20240301" << "Do datuma";
    }
}

void TestNavigator::dateThatIsNotADateIsRefused()
{
    QFETCH(QString, backend);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, caption);
    ModuleFixture f(backend);
    seed(f);
    MessageBoxRecorder boxes;
    TSalesheetNavigatorForm n;
    n.SearchVLE->setValue(QStringLiteral("number"), QStringLiteral("12"));
    n.FindButton->click();
    const QString searched = SalesheetDM->SalesheetZQ->sqlText();

    n.SearchVLE->setValue(QStringLiteral("number"), QString());
    n.SearchVLE->setValue(key, value);
    n.FindButton->click();
    QCOMPARE(boxes.texts(), QStringList{_SALESHEET_BAD_DATE.arg(caption, value)});
    QCOMPARE(boxes.shown().first().kind, host::MessageKind::Error);
    // No search ran: the list still shows the previous one.
    QCOMPARE(listed(), (QStringList{"120/24", "12/24"}));
    QCOMPARE(SalesheetDM->SalesheetZQ->sqlText(), searched);
}

void TestNavigator::datePickerWritesTheDate_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("value");
    QTest::newRow("from: chosen") << "datefrom" << true << "2024-05-06";
    QTest::newRow("to: chosen") << "dateto" << true << "2024-05-06";
    QTest::newRow("from: cancelled leaves the row") << "datefrom" << false << "1.1.2024";
    QTest::newRow("to: cancelled leaves the row") << "dateto" << false << "1.1.2024";
}

void TestNavigator::datePickerWritesTheDate()
{
    QFETCH(QString, key);
    QFETCH(bool, choose);
    QFETCH(QString, value);
    ModuleFixture f(QStringLiteral("sqlite"));
    DateRecorder dates;
    if (choose)
        dates.choose(QDate(2024, 5, 6));
    else
        dates.cancel();
    TSalesheetNavigatorForm n;
    n.SearchVLE->setValue(key, QStringLiteral("1.1.2024"));
    QVERIFY(showActive(&n));
    QVERIFY(clickRowButton(n, key));
    QCOMPARE(n.SearchVLE->value(key), value);
    // The picker opens on today, not on what the row holds.
    QCOMPARE(dates.opened(), QVector<QDate>{QDate::currentDate()});
    // The open editor shows the row's value too.
    QCOMPARE(qobject_cast<QLineEdit*>(n.SearchVLE->activeEditor())->text(), value);
}

void TestNavigator::partnerPicker_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("picks");
    QTest::newRow("chosen") << "pick" << "Prozori Nikolić" << 1;
    QTest::newRow("cancelled leaves the row") << "cancel" << "Stak" << 1;
    QTest::newRow("no partner module: nothing, silently") << "missing" << "Stak" << 0;
}

void TestNavigator::partnerPicker()
{
    QFETCH(QString, script);
    QFETCH(QString, value);
    QFETCH(int, picks);
    ModuleFixture f(QStringLiteral("sqlite"));
    if (script == QLatin1String("pick"))
        f.console->pickPartner({QStringLiteral("Prozori Nikolić"), 2});
    else if (script == QLatin1String("cancel"))
        f.console->cancelPartner();
    else
        f.console->removeService(host::IID_IPartnerService);
    MessageBoxRecorder boxes;
    DateRecorder dates;
    TSalesheetNavigatorForm n;
    n.SearchVLE->setValue(QStringLiteral("partner"), QStringLiteral("Stak"));
    QVERIFY(showActive(&n));
    QVERIFY(clickRowButton(n, QStringLiteral("partner")));
    QCOMPARE(n.SearchVLE->value(QStringLiteral("partner")), value);
    QCOMPARE(f.console->partnerPicks(), picks);
    QCOMPARE(f.console->serviceRequests(host::IID_IPartnerService), 1);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(dates.opened().isEmpty());
}

void TestNavigator::enterStartsTheSearch_data()
{
    TestDatabase::addBackends();
}

void TestNavigator::enterStartsTheSearch()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    seed(f);
    TSalesheetNavigatorForm n;
    QVERIFY(showActive(&n));
    n.SearchVLE->setFocus();
    QCOMPARE(n.SearchVLE->currentKey(), QStringLiteral("number"));
    QTest::keyClicks(QApplication::focusWidget(), "12");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(listed(), (QStringList{"120/24", "12/24"}));

    // Enter in the status drop-down searches as well.
    n.SearchVLE->setCurrentCell(n.SearchVLE->rowOf(QStringLiteral("status")), 1);
    auto* combo = qobject_cast<QComboBox*>(n.SearchVLE->activeEditor());
    QVERIFY(combo);
    combo->setFocus();
    QTest::keyClicks(combo, "Otvoren");
    QTest::keyClick(combo, Qt::Key_Return);
    QTRY_COMPARE(listed(), QStringList{"12/24"});
}

void TestNavigator::sheetsCommand_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    const QString header = QStringLiteral("docname,documentdate,status,partnername,responsibleperson,closedbyperson,advpayment,comment");
    const QString s13 = QStringLiteral("13/24,2024-03-05,Aktivan,\"Kuća, stakla i ogledala\",Mira Jovanović,Mira Jovanović,,\"hitno, \"\"do petka\"\"\"");
    const QString s120 = QStringLiteral("120/24,2024-03-05,Aktivan,Prozori Nikolić,Petar Petrović,Ana Marković,,C:\\staklo");
    const QString s12 = QStringLiteral("12/24,2024-03-01,Otvoren,Staklorez d.o.o.,Mira Jovanović,,1500.50,Ivan's porudžbina");
    const QString s212 = QStringLiteral("212/24,2024-02-10,Zatvoren,Staklorez d.o.o.,Ana Marković,Petar Petrović,,C:staklo");
    const QString s7 = QStringLiteral("7/24,2024-01-15,Otvoren,Prozori Nikolić,Petar Petrović,,,\"dva\nreda\"");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray backendName = backend.toUtf8();
        const char* b = backendName.constData();
        QTest::addRow("%s: every sheet in the list's order", b) << backend << QStringList{} << 0
                                                                << QStringList{header, s13, s120, s12, s212, s7} << QString();
        QTest::addRow("%s: number prefix", b) << backend << QStringList{"--number", "12"} << 0 << QStringList{header, s120, s12}
                                              << QString();
        QTest::addRow("%s: status text", b) << backend << QStringList{"--status", "Zatvoren"} << 0 << QStringList{header, s212}
                                            << QString();
        QTest::addRow("%s: dates both ways", b) << backend << QStringList{"--from", "2024-03-05", "--to", "05.03.2024"} << 0
                                                << QStringList{header, s13, s120} << QString();
        QTest::addRow("%s: people and comment", b)
            << backend
            << QStringList{"--responsible-first", "Pe", "--responsible-last", "Pet", "--closed-first", "A", "--closed-last", "Mar",
                           "--partner", "Pro", "--comment", "C:"}
            << 0 << QStringList{header, s120} << QString();
        QTest::addRow("%s: nothing found prints the header", b) << backend << QStringList{"--number", "99"} << 0
                                                                << QStringList{header} << QString();
        QTest::addRow("%s: bad date", b) << backend << QStringList{"--to", "2024-13-01"} << 1 << QStringList{}
                                         << _SALESHEET_BAD_DATE.arg(QStringLiteral("Do datuma"), QStringLiteral("2024-13-01")) + u'\n';
    }
    QTest::newRow("unknown option") << QStringLiteral("sqlite") << QStringList{"--number=12"} << 2 << QStringList{} << "usage";
    QTest::newRow("option without its value") << QStringLiteral("sqlite") << QStringList{"--comment"} << 2 << QStringList{}
                                              << "usage";
}

void TestNavigator::sheetsCommand()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    ModuleFixture f(backend);
    seed(f);
    // What is printed must not follow the locale: here "," is the decimal mark.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
    QString printed, errors;
    QTextStream out(&printed), err(&errors);
    const int result = runSheetsCommand(args, out, err);
    QLocale::setDefault(previous);
    out.flush();
    err.flush();
    QCOMPARE(result, code);
    QCOMPARE(printed, lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n');
    if (error == QLatin1String("usage"))
        QVERIFY2(errors.startsWith(QLatin1String("usage: vindra sheets")), qPrintable(errors));
    else
        QCOMPARE(errors, error);
}

void TestNavigator::exportCommandPicksAsTheSearch()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    seed(f);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zakljucnice.csv"));
    QString printed, errors;
    QTextStream out(&printed), err(&errors);
    QCOMPARE(runExportCommand({QStringLiteral("sheets"), path, QStringLiteral("--status"), QStringLiteral("Zatvoren")}, out, err), 0);
    out.flush();
    QCOMPARE(printed, QStringLiteral("Izvezeno: 1 zaključnica u %1\n").arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("212/24")) && !text.contains(QStringLiteral("7/24")), qPrintable(text));

    QCOMPARE(runExportCommand({QStringLiteral("sheets"), path, QStringLiteral("--status"), QStringLiteral("Zatvorena")}, out, err), 1);
    err.flush();
    QVERIFY2(errors.startsWith(QStringLiteral("Nepoznat status „Zatvorena“")), qPrintable(errors));
    errors.clear();
    QCOMPARE(runExportCommand({QStringLiteral("sheets"), path, QStringLiteral("--status")}, out, err), 2);
    err.flush();
    QVERIFY2(errors.startsWith(QLatin1String("usage: vindra export sheets")), qPrintable(errors));
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
