#include "console/CommandLine.h"
#include "console/DemoData.h"
#include "console/io/RegisterColumns.h"
#include "console/io/RegisterExport.h"
#include "console/io/RegisterImport.h"
#include "console/HostConsole.h"
#include "console/LegacyPluginVersion.h"
#include "console/MainWindow.h"
#include "console/PasswordHash.h"
#include "console/PluginLoader.h"
#include "console/SignInDialog.h"
#include "console/UserAccounts.h"
#include "data/SalesheetDMUnit.h"
#include "db/Schema.h"
#include "host/PluginApi.h"
#include "host/TActionList.h"
#include "host/TCustomNavigator.h"
#include "host/TCustomSnapin.h"
#include "host/TCustomViewer.h"
#include "host/TDBIniFile.h"
#include "data/GlobalConsole.h"
#include "support/FakeConsole.h"
#include "support/VindraProcess.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using console::UserAccount;
using console::UserAccounts;
using host::ComPtr;

namespace {

qint64 count(db::Connection& c, const QString& table)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

// A console over a second connection to the test database, as the program
// holds its own.
ComPtr<console::HostConsole> consoleOn(const TestDatabase& tdb)
{
    return host::makeInterfaced<console::HostConsole>(tdb.openAnother());
}

// Types text key by key, as a user would, letters with marks included.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

template <class T>
ComPtr<T> service(host::IConsole& c)
{
    ComPtr<T> s;
    c.GetService(s);
    return s;
}

// --- a snap-in of the test's own, for the main window ---------------------------

class TestViewer : public host::TCustomViewer {
public:
    TestViewer(host::IConsole* c, QStringList* log) : TCustomViewer(c), m_log(log) {}
    ~TestViewer() override = default;
    void Load(host::ISnapin*) override { *m_log << QStringLiteral("load"); }
    void Show() override
    {
        TCustomViewer::Show();
        *m_log << (m_frame && m_frame->parentWidget() ? QStringLiteral("show:borrowed") : QStringLiteral("show:free"));
    }
    void Hide() override
    {
        TCustomViewer::Hide();
        *m_log << (m_frame && m_frame->parentWidget() ? QStringLiteral("hide:borrowed") : QStringLiteral("hide:free"));
    }
    QAction* addAction = nullptr;

protected:
    void InternalCreateFrame() override
    {
        m_frame = new QWidget;
        m_frame->setObjectName(QStringLiteral("testViewerFrame"));
        auto* list = new host::TActionList(m_frame);
        addAction = new QAction(QStringLiteral("Dodaj"), m_frame);
        addAction->setObjectName(QStringLiteral("AddAction"));
        addAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
        list->addAction(addAction);
        m_actionList = list;
    }

private:
    QStringList* m_log;
};

class TestNavigator : public host::TCustomNavigator {
public:
    TestNavigator(host::IConsole* c, QStringList* log) : TCustomNavigator(c), m_log(log) {}
    ~TestNavigator() override = default;
    void ShowNavigator() override
    {
        TCustomNavigator::ShowNavigator();
        *m_log << QStringLiteral("showNavigator");
    }

protected:
    void InternalCreateFrame() override
    {
        m_frame = new QLabel(QStringLiteral("pretraga"));
        m_frame->setObjectName(QStringLiteral("testNavigatorFrame"));
    }

private:
    QStringList* m_log;
};

class TestSnapin : public host::TCustomSnapin {
public:
    TestSnapin(host::IConsole* c, QStringList* log)
        : TCustomSnapin(c), viewer(host::makeInterfaced<TestViewer>(c, log)),
          navigator(host::makeInterfaced<TestNavigator>(c, log))
    {
        m_name = QStringLiteral("Zaključnice");
        m_description = QStringLiteral("Upravljanje zaključnicama");
        QPixmap image(16, 16);
        image.fill(Qt::darkCyan);
        m_image = image;
    }
    ~TestSnapin() override = default;
    bool QueryInterface(const QUuid& iid, void** out) override
    {
        if (iid == host::IID_IViewer)
            return host::provideInterface<host::IViewer>(viewer.get(), out);
        if (iid == host::IID_INavigable)
            return host::provideInterface<host::INavigable>(navigator.get(), out);
        return TCustomSnapin::QueryInterface(iid, out);
    }
    ComPtr<TestViewer> viewer;
    ComPtr<TestNavigator> navigator;
};

} // namespace

class TestConsole : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void commandLine_data();
    void commandLine();

    void passwordHash_data();
    void passwordHash();
    void hashesOfOnePasswordDiffer();

    void securityService_data() { TestDatabase::addBackends(); }
    void securityService();
    void productService_data() { TestDatabase::addBackends(); }
    void productService();
    void servicesByInterfaceId();

    void createAndAuthenticate_data() { TestDatabase::addBackends(); }
    void createAndAuthenticate();
    void operatingSystemUser_data() { TestDatabase::addBackends(); }
    void operatingSystemUser();
    void operatingSystemUserIsNamed_data() { TestDatabase::addBackends(); }
    void operatingSystemUserIsNamed();
    void fullNameFromTheUserRecord_data();
    void fullNameFromTheUserRecord();
    void rightsAreReplaced_data() { TestDatabase::addBackends(); }
    void rightsAreReplaced();
    void signInDialog();
    void userAddCommand_data() { TestDatabase::addBackends(); }
    void userAddCommand();
    void userAddRefused_data();
    void userAddRefused();
    void userCommandsNeedAnAdministrator_data();
    void userCommandsNeedAnAdministrator();
    void initMakesTheAdministrator();

    void demoDataIsInstalledOnce_data() { TestDatabase::addBackends(); }
    void demoDataIsInstalledOnce();
    void demoDataLeavesOwnDataAlone_data() { TestDatabase::addBackends(); }
    void demoDataLeavesOwnDataAlone();
    void demoDataContents_data() { TestDatabase::addBackends(); }
    void demoDataContents();
    void demoDataAgreesWithTheModule_data() { TestDatabase::addBackends(); }
    void demoDataAgreesWithTheModule();

    void pluginLoaderWithFixtures();
    void pluginLoaderWithoutFolder();
    void legacyPluginVersion_data();
    void legacyPluginVersion();
    void executableStartsBesideRefusedPlugins();

    void mainWindowShowsSnapin();
    void mainWindowRemembersLayout();

    void moduleCommandSignsIn_data();
    void moduleCommandSignsIn();
    void executableInit();
    void executableScreenshot_data();
    void executableScreenshot();
    void executableRefusals_data();
    void executableRefusals();
    void databaseIsNotMadeByMistake_data();
    void databaseIsNotMadeByMistake();
    void readOnlyDatabaseServesReads_data() { TestDatabase::addBackends(); }
    void readOnlyDatabaseServesReads();
    void embeddedDatabaseIsPrivate();
};

void TestConsole::initTestCase()
{
    // QSettings and the standard folders of this test, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VindraTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_console"));
}

// --- command line -----------------------------------------------------------------

void TestConsole::commandLine_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("plugins");
    QTest::addColumn<QString>("screenshot");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fails");

    const QSize standard(1280, 800);
    QTest::newRow("window on the embedded database") << QStringList{} << "" << QStringList{} << "" << "" << ""
                                                     << standard << false;
    QTest::newRow("window on a server") << QStringList{"--database", "mysql://ana@db/vindra", "--plugins", "/opt/p"}
                                        << "" << QStringList{} << "mysql://ana@db/vindra" << "/opt/p" << "" << standard
                                        << false;
    QTest::newRow("database with equals sign") << QStringList{"--database=sqlite:/tmp/a.db"} << "" << QStringList{}
                                               << "sqlite:/tmp/a.db" << "" << "" << standard << false;
    QTest::newRow("screenshot with size") << QStringList{"--screenshot", "out.png", "--size", "800x600"} << ""
                                          << QStringList{} << "" << "" << "out.png" << QSize(800, 600) << false;
    QTest::newRow("console options taken out of a command")
        << QStringList{"number", "--date", "2026-03-15", "--database", "sqlite:/x.db", "--errand"} << "number"
        << QStringList{"--date", "2026-03-15", "--errand"} << "sqlite:/x.db" << "" << "" << standard << false;
    QTest::newRow("user add keeps its own options")
        << QStringList{"user", "add", "ana", "--first", "Ana", "--last", "Ilić", "--right", "SH:register"} << "user"
        << QStringList{"add", "ana", "--first", "Ana", "--last", "Ilić", "--right", "SH:register"} << "" << ""
        << "" << standard << false;
    QTest::newRow("option without value") << QStringList{"--database"} << "" << QStringList{} << "" << "" << ""
                                          << standard << true;
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "" << QStringList{} << "" << "" << ""
                                    << standard << true;
    QTest::newRow("malformed size") << QStringList{"--screenshot", "a.png", "--size", "800-600"} << ""
                                    << QStringList{} << "" << "" << "a.png" << standard << true;
    QTest::newRow("size without screenshot") << QStringList{"--size", "800x600"} << "" << QStringList{} << "" << ""
                                             << "" << QSize(800, 600) << true;
    QTest::newRow("screenshot with a command") << QStringList{"--screenshot", "a.png", "number"} << "number"
                                               << QStringList{} << "" << "" << "a.png" << standard << true;
}

void TestConsole::commandLine()
{
    QFETCH(QStringList, words);
    QFETCH(bool, fails);
    const console::CommandLine cl = console::CommandLine::parse(words);
    QCOMPARE(!cl.error.isEmpty(), fails);
    if (fails)
        return;
    QTEST(cl.command, "command");
    QTEST(cl.args, "args");
    QTEST(cl.databaseUrl, "database");
    QTEST(cl.pluginDir, "plugins");
    QTEST(cl.screenshot, "screenshot");
    QTEST(cl.size, "size");
}

// --- passwords ----------------------------------------------------------------------

void TestConsole::passwordHash_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("attempt");
    QTest::addColumn<bool>("matches");
    QTest::newRow("right password") << QByteArray("Zaključnica-2026") << QByteArray("Zaključnica-2026") << true;
    QTest::newRow("wrong password") << QByteArray("Zaključnica-2026") << QByteArray("zaključnica-2026") << false;
    QTest::newRow("prefix of the password") << QByteArray("Zaključnica-2026") << QByteArray("Zaključnica") << false;
    QTest::newRow("empty attempt") << QByteArray("Zaključnica-2026") << QByteArray() << false;
}

void TestConsole::passwordHash()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, attempt);
    QFETCH(bool, matches);
    const QByteArray hash = console::PasswordHash::hash(password);
    QVERIFY2(hash.startsWith("$argon2id$"), hash.constData());
    QVERIFY(!hash.contains(password));
    QCOMPARE(console::PasswordHash::verify(hash, attempt), matches);
}

void TestConsole::hashesOfOnePasswordDiffer()
{
    const QByteArray a = console::PasswordHash::hash("ista lozinka");
    const QByteArray b = console::PasswordHash::hash("ista lozinka");
    QVERIFY(a != b);
    QVERIFY(console::PasswordHash::verify(a, "ista lozinka"));
    QVERIFY(console::PasswordHash::verify(b, "ista lozinka"));
    QVERIFY(!console::PasswordHash::verify("nije hash", "ista lozinka"));
    QVERIFY(!console::PasswordHash::verify({}, {}));
}

// --- services -------------------------------------------------------------------------

void TestConsole::securityService()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    UserAccounts accounts(tdb.connection());
    const UserAccount ana = accounts.create(QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("Ilić"), {},
                                            {{QStringLiteral("SH"), QStringLiteral("register")}});

    const auto c = consoleOn(tdb);
    const auto security = service<host::ISecurityService>(*c);
    QVERIFY(security);
    host::TUserDesc user;
    QVERIFY(!security->GetCurrentUser(user, 0));
    QVERIFY2(!security->HasPrivilege(QStringLiteral("SH"), QStringLiteral("register")), "nobody is signed in");

    c->signIn(ana);
    QVERIFY(security->GetCurrentUser(user, 0));
    QCOMPARE(user.UserID, ana.id);
    QCOMPARE(user.FirstName, QStringLiteral("Ana"));
    QCOMPARE(user.LastName, QStringLiteral("Ilić"));
    QVERIFY(security->HasPrivilege(QStringLiteral("SH"), QStringLiteral("register")));
    QVERIFY(!security->HasPrivilege(QStringLiteral("SH"), QStringLiteral("unregister")));
    QVERIFY(!security->HasPrivilege(QStringLiteral("XX"), QStringLiteral("register")));

    // The shared connection is the console's, and Connect opens it again.
    QCOMPARE(security->GetConnection(), c->connection());
    c->connection()->disconnect();
    QVERIFY(!c->connection()->isConnected());
    security->Connect();
    QVERIFY(c->connection()->isConnected());

    // A right granted later is seen at once: rights are read when asked.
    tdb.connection().execute(QStringLiteral("INSERT INTO userright (userid, modulecode, operation) VALUES (:id, 'SH', 'unregister')"),
                             {{QStringLiteral("id"), ana.id}});
    QVERIFY(security->HasPrivilege(QStringLiteral("SH"), QStringLiteral("unregister")));
}

void TestConsole::productService()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    tdb.connection().execute(QStringLiteral("INSERT INTO product (productid, name, price, tax, unit) "
                                            "VALUES (7, 'Staklo float 4 mm', 2400.5, 20, 'm2')"));
    tdb.connection().execute(QStringLiteral("INSERT INTO product (productid, name) VALUES (8, 'Lajsna')"));
    const auto c = consoleOn(tdb);
    const auto products = service<host::IProductService>(*c);
    QVERIFY(products);

    host::TProductDesc p;
    QVERIFY(products->GetProduct(7, 1, p));
    QCOMPARE(p.ProductID, 7);
    QCOMPARE(p.Name, QStringLiteral("Staklo float 4 mm"));
    QCOMPARE(p.Price, 2400.5);
    QCOMPARE(p.Tax, 20.0);

    host::TProductDesc noPrice;
    QVERIFY(products->GetProduct(8, 0, noPrice));
    QCOMPARE(noPrice.Name, QStringLiteral("Lajsna"));
    QCOMPARE(noPrice.Price, 0.0);

    host::TProductDesc missing;
    missing.Name = QStringLiteral("nepromenjeno");
    QVERIFY(!products->GetProduct(99, 1, missing));
    QCOMPARE(missing.Name, QStringLiteral("nepromenjeno"));
}

void TestConsole::servicesByInterfaceId()
{
    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    const auto c = consoleOn(tdb);
    QVERIFY(service<host::ISecurityService>(*c));
    QVERIFY(service<host::IPartnerService>(*c));
    QVERIFY(service<host::IProductService>(*c));
    QVERIFY(service<host::IWarehouseService>(*c));
    void* raw = reinterpret_cast<void*>(1);
    QVERIFY(!c->GetService(QUuid::createUuid(), &raw));
    QCOMPARE(raw, nullptr);
    QVERIFY(service<host::IReportService>(*c));
    c->close();
    QVERIFY2(!service<host::IReportService>(*c), "no reports without the connection");
    QCOMPARE(service<host::ISecurityService>(*c)->GetConnection(), nullptr);

    QWidget grid;
    c->SetActiveGrid(&grid);
    QCOMPARE(c->activeGrid(), &grid);
    c->SetActiveGrid(nullptr);
    QCOMPARE(c->activeGrid(), nullptr);
}

// --- users and sign-in ----------------------------------------------------------------

void TestConsole::createAndAuthenticate()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    UserAccounts accounts(tdb.connection());
    const UserAccount made = accounts.create(QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("Ilić"),
                                             console::PasswordHash::hash("staklo i ram"),
                                             {{QStringLiteral("SH"), QStringLiteral("register")},
                                              {QStringLiteral("SH"), QStringLiteral("register")}});
    QVERIFY(made.id > 0);
    QCOMPARE(count(tdb.connection(), QStringLiteral("userright")), 1);
    QVERIFY2(!tdb.connection()
                  .scalar(QStringLiteral("SELECT passwordhash FROM user WHERE userid = :id"), {{QStringLiteral("id"), made.id}})
                  .toString()
                  .contains(QStringLiteral("staklo")),
             "the password is not stored");

    const auto ok = accounts.authenticate(QStringLiteral("ana"), "staklo i ram");
    QVERIFY(ok);
    QCOMPARE(ok->id, made.id);
    QCOMPARE(ok->displayName(), QStringLiteral("Ana Ilić"));
    QVERIFY(!accounts.authenticate(QStringLiteral("ana"), "staklo i ram "));
    QVERIFY(!accounts.authenticate(QStringLiteral("Ana"), "staklo i ram"));
    QVERIFY(!accounts.authenticate(QStringLiteral("niko"), "staklo i ram"));

    // A user without a password cannot sign in with any.
    accounts.create(QStringLiteral("bez"), QStringLiteral("Bez"), QStringLiteral("Lozinke"), {}, {});
    QVERIFY(!accounts.authenticate(QStringLiteral("bez"), ""));

    // A taken or malformed name is refused and writes nothing.
    const qint64 users = count(tdb.connection(), QStringLiteral("user"));
    QVERIFY_THROWS_EXCEPTION(db::Error, accounts.create(QStringLiteral("ana"), {}, {}, {}, {}));
    QVERIFY_THROWS_EXCEPTION(db::Error, accounts.create(QStringLiteral("ana ilić"), {}, {}, {}, {}));
    QVERIFY_THROWS_EXCEPTION(db::Error, accounts.create(QString(), {}, {}, {}, {}));
    QCOMPARE(count(tdb.connection(), QStringLiteral("user")), users);
}

void TestConsole::operatingSystemUser()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    UserAccounts accounts(tdb.connection());
    const UserAccount first = accounts.signInOsUser();
    QCOMPARE(first.username, UserAccounts::osUserName());
    for (const auto& r : UserAccounts::everyRight())
        QVERIFY2(accounts.hasRight(first.id, r.moduleCode, r.operation), qPrintable(r.operation));
    QVERIFY(accounts.hasRight(first.id, QStringLiteral("SH"), QStringLiteral("register")));
    QVERIFY(accounts.hasRight(first.id, QStringLiteral("SH"), QStringLiteral("unregister")));

    // The second start finds the same user and leaves its rights as they are.
    tdb.connection().execute(QStringLiteral("DELETE FROM userright WHERE operation = 'unregister'"));
    const UserAccount again = accounts.signInOsUser();
    QCOMPARE(again.id, first.id);
    QCOMPARE(count(tdb.connection(), QStringLiteral("user")), 1);
    QVERIFY(!accounts.hasRight(first.id, QStringLiteral("SH"), QStringLiteral("unregister")));
}

void TestConsole::rightsAreReplaced()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    UserAccounts accounts(tdb.connection());
    const console::UserRight admin = UserAccounts::adminRight();
    const console::UserRight take{QStringLiteral("SH"), QStringLiteral("register")};
    const console::UserRight giveBack{QStringLiteral("SH"), QStringLiteral("unregister")};
    const UserAccount boss = accounts.create(QStringLiteral("sef"), QStringLiteral("Šef"), {}, {}, {admin});
    const UserAccount clerk = accounts.create(QStringLiteral("ana"), QStringLiteral("Ana"), {}, {}, {take});
    QVERIFY(accounts.isAdministrator(boss.id));
    QVERIFY(!accounts.isAdministrator(clerk.id));
    QVERIFY(UserAccounts::everyRight().contains(admin));

    accounts.setRights(clerk.id, {giveBack, admin, giveBack});
    QCOMPARE(accounts.rights(clerk.id), (QVector<console::UserRight>{admin, giveBack}));
    QCOMPARE(accounts.administratorCount(), 2);
    accounts.setRights(clerk.id, {});
    QVERIFY(accounts.rights(clerk.id).isEmpty());

    // The last administrator keeps the right, and a refused change changes nothing.
    QVERIFY_THROWS_EXCEPTION(db::Error, accounts.setRights(boss.id, {take}));
    QCOMPARE(accounts.rights(boss.id), QVector<console::UserRight>{admin});
    accounts.setRights(boss.id, {admin, take});
    QCOMPARE(accounts.rights(boss.id), (QVector<console::UserRight>{admin, take}));
    QVERIFY_THROWS_EXCEPTION(db::Error, accounts.setRights(9999, {take}));
}

void TestConsole::operatingSystemUserIsNamed()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    const QString name = UserAccounts::osUserName();
    const passwd* pw = getpwnam(QFile::encodeName(name).constData());
    const auto [osFirst, osLast] = UserAccounts::splitFullName(pw && pw->pw_gecos ? QString::fromLocal8Bit(pw->pw_gecos) : QString());
    const auto issuedBy = [&c](qint32 id) {
        return c.scalar(QStringLiteral("SELECT CONCAT(firstname, ' ', lastname) FROM user WHERE userid = :id"),
                        {{QStringLiteral("id"), id}});
    };

    // First sign-in: the name from the system's record, or the user name; the
    // lists join first and last name, so neither is left NULL.
    UserAccounts accounts(c);
    const UserAccount first = accounts.signInOsUser();
    QCOMPARE(first.firstName, osFirst.isEmpty() ? name : osFirst);
    QVERIFY2(!issuedBy(first.id).isNull(), "Izdao would print empty");
    QCOMPARE(issuedBy(first.id).toString().trimmed(), first.displayName());

    // Stored without a name by an earlier version: the system's name fills it in.
    c.execute(QStringLiteral("UPDATE user SET firstname = :n, lastname = NULL WHERE userid = :id"),
              {{QStringLiteral("n"), name}, {QStringLiteral("id"), first.id}});
    const UserAccount again = accounts.signInOsUser();
    if (!osFirst.isEmpty()) {
        QCOMPARE(again.firstName, osFirst);
        QCOMPARE(issuedBy(first.id).toString().trimmed(), (osFirst + QLatin1Char(' ') + osLast).trimmed());
    }
    // A name corrected in the user register is the user's own and stays.
    c.execute(QStringLiteral("UPDATE user SET firstname = 'Vesna', lastname = 'Marić' WHERE userid = :id"),
              {{QStringLiteral("id"), first.id}});
    QCOMPARE(accounts.signInOsUser().displayName(), QStringLiteral("Vesna Marić"));
    QCOMPARE(issuedBy(first.id).toString(), QStringLiteral("Vesna Marić"));
}

void TestConsole::fullNameFromTheUserRecord_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("name with office and phones") << "Ana Ilić,Soba 3,011 123,," << "Ana" << "Ilić";
    QTest::newRow("two first names") << "Ana Marija  Ilić" << "Ana" << "Marija Ilić";
    QTest::newRow("one word") << "root" << "root" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("commas only") << ",,," << "" << "";
}

void TestConsole::fullNameFromTheUserRecord()
{
    QFETCH(QString, comment);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const auto [f, l] = UserAccounts::splitFullName(comment);
    QCOMPARE(f, first);
    QCOMPARE(l, last);
}

void TestConsole::signInDialog()
{
    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    UserAccounts accounts(tdb.connection());
    accounts.create(QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("Ilić"),
                    console::PasswordHash::hash("tačna lozinka"), {});
    console::SignInDialog dialog(tdb.url(), [&](const QString& name, const QByteArray& password) {
        return accounts.authenticate(name, password);
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.userEdit()->setText(QStringLiteral("ana"));
    typeText(dialog.passwordEdit(), QStringLiteral("pogrešna"));
    QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    dialog.submit();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.account());
    QCOMPARE(dialog.messageLabel()->text(), QStringLiteral("Pogrešno korisničko ime ili lozinka."));
    QVERIFY2(dialog.passwordEdit()->text().isEmpty(), "a wrong password is cleared");

    typeText(dialog.passwordEdit(), QStringLiteral("tačna lozinka"));
    QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.account());
    QCOMPARE(dialog.account()->username, QStringLiteral("ana"));
}

// An administrator and a clerk who sign in with passwords; on the embedded
// database the commands run as the operating-system user, an administrator.
struct TwoUsers {
    UserAccount boss, clerk;
    static constexpr const char* bossPassword = "Šef stakla 2026";
    static constexpr const char* clerkPassword = "Ana i rolne 26";

    explicit TwoUsers(db::Connection& c)
    {
        UserAccounts accounts(c);
        boss = accounts.create(QStringLiteral("sef"), QStringLiteral("Šef"), QStringLiteral("Radnje"),
                               console::PasswordHash::hash(bossPassword), {UserAccounts::adminRight()});
        clerk = accounts.create(QStringLiteral("ana"), QStringLiteral("Ana"), QStringLiteral("Ilić"),
                                console::PasswordHash::hash(clerkPassword), {{QStringLiteral("SH"), QStringLiteral("register")}});
    }
    static QMap<QString, QString> signIn(const char* name, const char* password)
    {
        return {{QStringLiteral("VINDRA_USER"), QString::fromUtf8(name)},
                {QStringLiteral("VINDRA_PASSWORD"), QString::fromUtf8(password)}};
    }
};

void TestConsole::userAddCommand()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    TwoUsers users(tdb.connection());
    const auto asBoss = TwoUsers::signIn("sef", TwoUsers::bossPassword);
    QTemporaryDir home;
    const QStringList args{QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("jelena"),
                           QStringLiteral("--first"), QStringLiteral("Jelena"), QStringLiteral("--last"),
                           QStringLiteral("Đorđević"), QStringLiteral("--right"), QStringLiteral("SH:register"),
                           QStringLiteral("--database"), tdb.url()};
    const Run r = runVindra(home, args, "Rolet-na 2026\n", asBoss);
    QVERIFY2(r.code == 0, qPrintable(describe(r)));
    QVERIFY2(r.out.contains(QStringLiteral("Jelena Đorđević")), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("Rolet-na")) && !r.err.contains(QStringLiteral("Rolet-na")),
             "the password is never printed");

    UserAccounts accounts(tdb.connection());
    const auto signedIn = accounts.authenticate(QStringLiteral("jelena"), "Rolet-na 2026");
    QVERIFY(signedIn);
    QCOMPARE(signedIn->lastName, QStringLiteral("Đorđević"));
    QVERIFY(!accounts.authenticate(QStringLiteral("jelena"), "Rolet-na 2025"));
    QVERIFY(accounts.hasRight(signedIn->id, QStringLiteral("SH"), QStringLiteral("register")));
    QVERIFY(!accounts.hasRight(signedIn->id, QStringLiteral("SH"), QStringLiteral("unregister")));

    const Run again = runVindra(home, args, "druga lozinka\n", asBoss);
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains(QStringLiteral("već postoji")), qPrintable(again.err));
    QVERIFY2(accounts.authenticate(QStringLiteral("jelena"), "Rolet-na 2026"), "the first password still holds");

    // Rights: shown, replaced, and taken away only when said so.
    const QStringList rights{QStringLiteral("user"), QStringLiteral("rights"), QStringLiteral("jelena"),
                             QStringLiteral("--database"), tdb.url()};
    const Run shown = runVindra(home, rights, {}, asBoss);
    QVERIFY2(shown.code == 0 && shown.out.contains(QStringLiteral("„jelena“: SH:register.")), qPrintable(describe(shown)));
    const Run changed = runVindra(home, rights + QStringList{"--right", "SH:unregister", "--right", "HOST:admin"}, {}, asBoss);
    QVERIFY2(changed.code == 0, qPrintable(describe(changed)));
    QCOMPARE(accounts.rights(signedIn->id),
             (QVector<console::UserRight>{UserAccounts::adminRight(), {QStringLiteral("SH"), QStringLiteral("unregister")}}));
    const Run none = runVindra(home, rights + QStringList{"--none"}, {}, asBoss);
    QVERIFY2(none.code == 0 && none.out.contains(QStringLiteral("bez prava")), qPrintable(describe(none)));
    QVERIFY(accounts.rights(signedIn->id).isEmpty());
    const Run unknown = runVindra(home, {"user", "rights", "niko", "--none", "--database", tdb.url()}, {}, asBoss);
    QVERIFY2(unknown.code == 1 && unknown.err.contains(QStringLiteral("ne postoji")), qPrintable(describe(unknown)));
}

void TestConsole::userCommandsNeedAnAdministrator_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    if (!TestDatabase::backends().contains(QStringLiteral("mariadb")))
        QSKIP("the embedded database runs every command as its administrator, the operating-system user");
    const QStringList add{"user", "add", "mirko", "--first", "Mirko", "--last", "Mirić", "--right", "SH:unregister"};
    const QStringList rights{"user", "rights", "ana", "--right", "SH:register", "--right", "SH:unregister"};
    const QStringList selfAdmin{"user", "rights", "ana", "--right", "HOST:admin"};
    const QString notAdmin = QStringLiteral("samo administrator");
    const QString wrong = QStringLiteral("Pogrešno korisničko ime ili lozinka.");
    QTest::newRow("clerk adds a user") << add << "ana" << TwoUsers::clerkPassword << notAdmin;
    QTest::newRow("clerk gives herself a right") << rights << "ana" << TwoUsers::clerkPassword << notAdmin;
    QTest::newRow("clerk makes herself an administrator") << selfAdmin << "ana" << TwoUsers::clerkPassword << notAdmin;
    QTest::newRow("clerk only looks") << QStringList{"user", "rights", "sef"} << "ana" << TwoUsers::clerkPassword << notAdmin;
    QTest::newRow("administrator's name, wrong password") << add << "sef" << TwoUsers::clerkPassword << wrong;
    QTest::newRow("nobody") << rights << "" << "" << wrong;
}

void TestConsole::userCommandsNeedAnAdministrator()
{
    QFETCH(QStringList, args);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    TestDatabase tdb(QStringLiteral("mariadb"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    TwoUsers users(tdb.connection());
    QTemporaryDir home;
    // The new user's password waits on stdin: a refusal must come before it is read.
    const Run r = runVindra(home, args + QStringList{"--database", tdb.url()}, "Mirko i mreže 1\n",
                            {{QStringLiteral("VINDRA_USER"), user}, {QStringLiteral("VINDRA_PASSWORD"), password}});
    QVERIFY2(r.code == 1, qPrintable(describe(r)));
    QVERIFY2(r.err.contains(message, Qt::CaseInsensitive), qPrintable(describe(r)));
    UserAccounts accounts(tdb.connection());
    QVERIFY(!accounts.find(QStringLiteral("mirko")));
    QCOMPARE(accounts.rights(users.clerk.id), (QVector<console::UserRight>{{QStringLiteral("SH"), QStringLiteral("register")}}));
    QCOMPARE(accounts.administratorCount(), 1);
}

void TestConsole::initMakesTheAdministrator()
{
    if (!TestDatabase::backends().contains(QStringLiteral("mariadb")))
        QSKIP("an administrator with a password is made on a server only");
    TestDatabase tdb(QStringLiteral("mariadb"));
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    QTemporaryDir home;
    const QStringList init{QStringLiteral("init"), QStringLiteral("--database"), tdb.url()};
    const Run tooShort = runVindra(home, init, "kratka\n");
    QVERIFY2(tooShort.code == 1 && tooShort.err.contains(QStringLiteral("bar 8 znakova")), qPrintable(describe(tooShort)));

    const Run first = runVindra(home, init, "Glavni ključ 2026\n");
    QVERIFY2(first.code == 0 && first.out.contains(QStringLiteral("Administrator „admin“ je dodat")), qPrintable(describe(first)));
    QVERIFY2(!first.out.contains(QStringLiteral("ključ")), "the password is never printed");
    UserAccounts accounts(tdb.connection());
    const auto admin = accounts.authenticate(QStringLiteral("admin"), "Glavni ključ 2026");
    QVERIFY(admin);
    QCOMPARE(accounts.rights(admin->id), QVector<console::UserRight>{UserAccounts::adminRight()});

    // Run again to migrate, it asks for no password (stdin is empty).
    const Run again = runVindra(home, init);
    QVERIFY2(again.code == 0 && again.out.contains(QStringLiteral("već postoji")), qPrintable(describe(again)));
    const Run named = runVindra(home, init + QStringList{"--admin", "vesna"}, "Vesnin ključ 26\n");
    QVERIFY2(named.code == 0, qPrintable(describe(named)));
    QVERIFY(accounts.authenticate(QStringLiteral("vesna"), "Vesnin ključ 26"));
    QCOMPARE(accounts.administratorCount(), 2);

    // The new administrator can add users at once.
    const Run add = runVindra(home, {"user", "add", "mira", "--first", "Mira", "--last", "Mirić", "--database", tdb.url()},
                              "Mirina lozinka\n", TwoUsers::signIn("vesna", "Vesnin ključ 26"));
    QVERIFY2(add.code == 0, qPrintable(describe(add)));

    // A user of that name who is no administrator is not made one by init.
    const Run clash = runVindra(home, init + QStringList{"--admin", "mira"}, "Druga lozinka 1\n");
    QVERIFY2(clash.code == 1 && clash.err.contains(QStringLiteral("nije administrator")), qPrintable(describe(clash)));
    QVERIFY(!accounts.isAdministrator(accounts.find(QStringLiteral("mira"))->id));
}

void TestConsole::userAddRefused_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QStringList names{QStringLiteral("--first"), QStringLiteral("Ana"), QStringLiteral("--last"),
                            QStringLiteral("Ilić")};
    QTest::newRow("password too short") << names << QByteArray("kratka\n") << 1 << "bar 8 znakova";
    QTest::newRow("no password on stdin") << names << QByteArray() << 1 << "prekinut";
    QTest::newRow("malformed right") << names + QStringList{"--right", "SH-register"} << QByteArray("dovoljno duga\n")
                                     << 2 << "Neispravno pravo";
    QTest::newRow("last name missing") << QStringList{"--first", "Ana"} << QByteArray("dovoljno duga\n") << 2
                                       << "usage:";
    QTest::newRow("unknown option") << names + QStringList{"--admin", "da"} << QByteArray("dovoljno duga\n") << 2
                                    << "usage:";
}

void TestConsole::userAddRefused()
{
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("users.db"));
    const QString url = QStringLiteral("sqlite:") + file;
    // A command makes no database of its own: the one it refuses to change is made first.
    if (code != 2)
        QCOMPARE(runVindra(home, {QStringLiteral("init"), QStringLiteral("--database"), url}).code, 0);
    const Run r = runVindra(home, QStringList{"user", "add", "ana"} + extra + QStringList{"--database", url}, input);
    QVERIFY2(r.code == code, qPrintable(describe(r)));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    if (code == 2) {
        QVERIFY2(!QFile::exists(file), "wrong arguments open no database");
        return;
    }
    const auto c = db::Connection::open(url);
    QVERIFY(!UserAccounts(*c).find(QStringLiteral("ana")));
}

// --- demo data -------------------------------------------------------------------------

void TestConsole::demoDataIsInstalledOnce()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    QCOMPARE(console::DemoData::install(c), console::DemoData::Result::Installed);
    const QStringList tables{"user", "userright", "partner", "product", "warehouse", "salesheet", "salesheetitem",
                             "salesheetsubitem", "salesheetitemconstraint", "salesheetitemmaterial", "errand",
                             "erranditem", "settings", "company", "cuttingstock", "cuttingsettings"};
    QMap<QString, qint64> before;
    for (const QString& t : tables)
        before[t] = count(c, t);
    QCOMPARE(console::DemoData::install(c), console::DemoData::Result::AlreadyInstalled);
    for (const QString& t : tables)
        QCOMPARE(count(c, t), before[t]);
}

void TestConsole::demoDataLeavesOwnDataAlone()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    c.execute(QStringLiteral("INSERT INTO partner (name) VALUES ('Naš prvi kupac')"));
    QCOMPARE(console::DemoData::install(c), console::DemoData::Result::DatabaseInUse);
    QCOMPARE(count(c, QStringLiteral("partner")), 1);
    QCOMPARE(count(c, QStringLiteral("product")), 0);
    QCOMPARE(count(c, QStringLiteral("settings")), 0);
}

void TestConsole::demoDataContents()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    console::DemoData::install(c);

    QVERIFY(count(c, QStringLiteral("partner")) >= 3);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM partner WHERE address IS NULL OR zip IS NULL OR city IS NULL "
                                     "OR code IS NULL OR number IS NULL OR email IS NULL"))
                 .toInt(),
             0);
    QVERIFY(count(c, QStringLiteral("product")) >= 10);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM product WHERE price IS NULL OR tax IS NULL")).toInt(), 0);
    QCOMPARE(count(c, QStringLiteral("warehouse")), 2);
    // What the demo holds passes the registers' own checks: its export imports back unchanged.
    for (const console::RegisterTable* table : {&console::RegisterTable::partners(), &console::RegisterTable::products()}) {
        console::RegisterImport import(c, *table);
        import.check(console::RegisterExport::file(c, *table, u';'));
        QVERIFY2(import.ok(), qPrintable(import.problemsText()));
        QCOMPARE(import.count(console::ImportRow::Action::Same), int(count(c, table->table)));
    }
    // Its own letterhead, with an account, so that the sheet prints its payment code.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM company WHERE name <> '' AND pib IS NOT NULL AND bankaccount IS NOT NULL")).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE section = 'Company'")).toInt(), 0);
    // The glass is cut from stock: whole sheets without a count and one offcut.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM cuttingstock s JOIN product p ON p.productid = s.productid "
                                     "WHERE p.name = 'Staklo float 4 mm' AND ((s.offcut = 0 AND s.quantity IS NULL AND s.width = 3210) "
                                     "OR (s.offcut = 1 AND s.quantity = 1))"))
                 .toInt(),
             2);
    // Every product sold on a sheet by the piece has a constraint row, so
    // that its area counts the pieces.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitem i WHERE NOT EXISTS "
                                     "(SELECT 1 FROM salesheetitemconstraint k WHERE k.productid = i.productid)"))
                 .toInt(),
             0);
    // Glass sold with its trim and gasket is made of the glass as well: added
    // from the menu of constrained products, it is billed for all three.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial m JOIN product p ON p.productid = m.parentid "
                                     "WHERE p.name = 'Staklo float 4 mm' AND m.productid = m.parentid AND m.formula = :f"),
                      {{QStringLiteral("f"), QStringLiteral("{POVRŠINA}")}})
                 .toInt(),
             1);

    // Together the formulas use every command and every variable.
    QStringList formulas;
    QSqlQuery f = c.exec(QStringLiteral("SELECT formula FROM salesheetitemmaterial"));
    while (f.next())
        formulas << f.value(0).toString();
    const QString all = formulas.join(QLatin1Char('\n'));
    for (const char* token : {"RANGES(", "UPPER[", "CUSTOMROUND[", "{ŠIRINA}", "{VISINA}", "{POVRŠINA}", "{KOLICINA}"})
        QVERIFY2(all.contains(QString::fromUtf8(token)), token);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial WHERE ask = 1 AND comment <> ''")).toInt(),
             1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(DISTINCT parentid) FROM salesheetitemmaterial")).toInt(), 3);

    // Sheets in every status; taken-over and closed ones name who took them.
    for (const char* status : {"0", "1", "2"})
        QVERIFY2(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE status = :s"),
                          {{QStringLiteral("s"), QString::fromLatin1(status)}})
                         .toInt()
                     >= 2,
                 status);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE status IN ('1', '2') AND closedby IS NULL")).toInt(),
             0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet WHERE status = '0' AND closedby IS NOT NULL")).toInt(),
             0);
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT MIN(docname) FROM salesheet")).toString(), QStringLiteral("001/") + yy);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet s WHERE NOT EXISTS "
                                     "(SELECT 1 FROM salesheetitem i WHERE i.salesheetid = s.salesheetid)"))
                 .toInt(),
             0);
    QVERIFY(count(c, QStringLiteral("salesheetsubitem")) > 0);

    // One errand of type "R" per closed sheet, naming it, with its lines.
    QSqlQuery e = c.exec(QStringLiteral("SELECT s.docname, e.comment, e.errandtype, e.status, e.errandid FROM salesheet s "
                                        "LEFT JOIN errand e ON e.comment = CONCAT('Zaključnica-otpremnica ', s.docname) "
                                        "WHERE s.status = '2'"));
    int closed = 0;
    while (e.next()) {
        ++closed;
        QVERIFY2(!e.value(4).isNull(), qPrintable(e.value(0).toString()));
        QCOMPARE(e.value(2).toString(), QStringLiteral("R"));
        QCOMPARE(e.value(3).toString(), QStringLiteral("p"));
        const QVariant id = e.value(4);
        QVERIFY(c.scalar(QStringLiteral("SELECT COUNT(*) FROM erranditem WHERE errandid = :id AND erranditemtype = 'o'"),
                         {{QStringLiteral("id"), id}})
                    .toInt()
                > 0);
        QVERIFY(c.scalar(QStringLiteral("SELECT COUNT(*) FROM erranditem WHERE errandid = :id AND erranditemtype = 'i'"),
                         {{QStringLiteral("id"), id}})
                    .toInt()
                > 0);
    }
    QVERIFY(closed >= 2);
    QCOMPARE(count(c, QStringLiteral("errand")), closed);

    const host::TDBIniFile ini(c);
    QCOMPARE(ini.ReadString(QStringLiteral("Document"), QStringLiteral("DocNumFmt"), {}), QStringLiteral("{g}{g}{g}/yy"));
    QCOMPARE(ini.ReadString(QStringLiteral("Errand"), QStringLiteral("ErrNumFmt"), {}), QStringLiteral("{g}{g}{g}/yy"));
}

void TestConsole::demoDataAgreesWithTheModule()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    console::DemoData::install(c);

    const auto fake = host::makeInterfaced<FakeConsole>();
    fake->setConnection(&c);
    TSalesheetDM dm;
    dm.SetZConnection(&c);
    SalesheetDM = &dm;
    GlobalConsole = ComPtr<host::IConsole>(fake.get());
    const auto restore = qScopeGuard([] {
        GlobalConsole = nullptr;
        SalesheetDM = nullptr;
    });
    dm.LoadOptions();
    const auto unload = qScopeGuard([&dm] { dm.UnLoadOptions(); });

    // Every sub-item holds what its material's formula gives for its item,
    // with the item's area as the module computes it.
    int checked = 0;
    dm.SalesheetZQ->setConnection(&c);
    dm.SalesheetZQ->open();
    for (dm.SalesheetZQ->first(); !dm.SalesheetZQ->eof(); dm.SalesheetZQ->next()) {
        dm.DocumentItemsOpen();
        for (dm.SalesheetItemZQ->first(); !dm.SalesheetItemZQ->eof(); dm.SalesheetItemZQ->next()) {
            QSqlQuery q = c.exec(QStringLiteral("SELECT ss.quantity, m.formula FROM salesheetsubitem ss "
                                                "JOIN salesheetitemmaterial m ON m.salesheetitemmaterialid = ss.formulaid "
                                                "WHERE ss.parentid = :id"),
                                 {{QStringLiteral("id"), dm.SalesheetItemZQsalesheetitemid->asInteger()}});
            while (q.next()) {
                const double expected = dm.ComputeFormula(
                    q.value(1).toString(), dm.SalesheetItemZQwidth->asDouble(), dm.SalesheetItemZQheight->asDouble(),
                    dm.SalesheetItemZQarea->asDouble(), dm.SalesheetItemZQquantity->asDouble());
                QVERIFY2(qAbs(q.value(0).toDouble() - expected) < 1e-9,
                         qPrintable(QStringLiteral("%1 %2: stored %3, formula gives %4")
                                        .arg(dm.SalesheetZQdocname->asString(), q.value(1).toString())
                                        .arg(q.value(0).toDouble())
                                        .arg(expected)));
                ++checked;
            }
        }
    }
    QCOMPARE(checked, int(count(c, QStringLiteral("salesheetsubitem"))));

    // The next numbers follow on from the demo sheets and errands.
    const QDate today = QDate::currentDate();
    const QString yy = today.toString(QStringLiteral("yy"));
    QCOMPARE(dm.GetDocNum(today),
             QStringLiteral("%1/%2").arg(count(c, QStringLiteral("salesheet")) + 1, 3, 10, QLatin1Char('0')).arg(yy));
    QCOMPARE(dm.GetErrandNum(QStringLiteral("R"), today),
             QStringLiteral("%1/%2").arg(count(c, QStringLiteral("errand")) + 1, 3, 10, QLatin1Char('0')).arg(yy));
}

// --- plug-in loader ------------------------------------------------------------------------

namespace {

// A plug-in folder holding the real plug-in, the fixtures built for other
// contracts, a library that is no plug-in and a file that is no library.
bool fillPluginFolder(const QTemporaryDir& folder, QString* missing)
{
    const QStringList sources{QStringLiteral(VINDRA_PLUGIN_DIR "/libsalesheet.so"),
                              QStringLiteral(VINDRA_FIXTURE_DIR "/libstale_plugin.so"),
                              QStringLiteral(VINDRA_FIXTURE_DIR "/libfuture_plugin.so"),
                              QStringLiteral(VINDRA_FIXTURE_DIR "/liblegacy_plugin.so"),
                              QStringLiteral(VINDRA_FIXTURE_DIR "/libnot_a_plugin.so")};
    for (const QString& s : sources) {
        if (!QFile::copy(s, folder.filePath(QFileInfo(s).fileName()))) {
            *missing = QStringLiteral("%1 is missing: build the plug-in and the fixtures").arg(s);
            return false;
        }
    }
    QFile notes(folder.filePath(QStringLiteral("README.txt")));
    return notes.open(QIODevice::WriteOnly) && notes.write("not a library\n") > 0;
}

} // namespace

void TestConsole::pluginLoaderWithFixtures()
{
    QTemporaryDir folder;
    QString missing;
    QVERIFY2(fillPluginFolder(folder, &missing), qPrintable(missing));

    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    const auto c = consoleOn(tdb);
    console::PluginLoader loader(folder.path());
    loader.loadAll();
    // The mismatched fixtures end the process when their library is loaded or
    // any of their code is called: getting here shows they were refused from
    // their metadata alone.
    loader.createSnapins(c.get());

    QCOMPARE(int(loader.plugins().size()), 5);
    QMap<QString, const console::PluginSpec*> byName;
    for (const auto& p : loader.plugins())
        byName[p->fileName] = p.get();
    const console::PluginSpec* good = byName.value(QStringLiteral("libsalesheet.so"));
    const console::PluginSpec* foreign = byName.value(QStringLiteral("libnot_a_plugin.so"));
    QVERIFY(good && foreign);

    QCOMPARE(good->state, console::PluginState::Running);
    QVERIFY2(good->error.isEmpty(), qPrintable(good->error));
    QCOMPARE(good->name, QStringLiteral("Zaključnice"));
    QCOMPARE(good->contractVersion, host::ContractVersion);
    QVERIFY(good->loader->isLoaded());
    {
        const auto snapins = loader.snapins();
        QCOMPARE(int(snapins.size()), 1);
        QCOMPARE(snapins.front()->GetName(), QStringLiteral("Zaključnice"));
        QVERIFY(snapins.front().query<host::IViewer>());
    }

    const QStringList errors = loader.errors();
    QCOMPARE(errors.size(), 4);
    // Each refused plug-in by its own name (its file's where it has none), with
    // its contract's version and the host's.
    const struct {
        const char* file;
        const char* shown;
        int version;
    } mismatched[] = {{"libstale_plugin.so", "„Stari dodatak“ 1.0 (libstale_plugin.so)", host::ContractCompatVersion - 1},
                      {"libfuture_plugin.so", "„Budući dodatak“ 1.0 (libfuture_plugin.so)", host::ContractVersion + 1},
                      {"liblegacy_plugin.so", "„liblegacy_plugin.so“", 1}};
    for (const auto& m : mismatched) {
        const console::PluginSpec* spec = byName.value(QLatin1String(m.file));
        QVERIFY(spec);
        QCOMPARE(spec->state, console::PluginState::Failed);
        QVERIFY(!spec->plugin);
        QVERIFY(!spec->factory);
        QVERIFY(!spec->loader->isLoaded());
        const QStringList lines = errors.filter(QLatin1String(m.file));
        QCOMPARE(lines.size(), 1);
        const QString expected = QStringLiteral("Dodatak %1 nije učitan: napravljen za verziju %2 "
                                                "programskog sučelja, a program ima verziju %3")
                                     .arg(QString::fromUtf8(m.shown))
                                     .arg(m.version)
                                     .arg(host::ContractVersion);
        QCOMPARE(lines.front(), expected);
    }
    QCOMPARE(foreign->state, console::PluginState::Failed);
    QVERIFY(!foreign->loader->isLoaded());
    QVERIFY2(errors.filter(QStringLiteral("„libnot_a_plugin.so“ nije učitan: nije dodatak programa Vindra")).size() == 1,
             qPrintable(errors.join('\n')));

    // Unloading lets go of everything the module held of the host: its
    // snap-in, viewer, navigator and GlobalConsole.
    QVERIFY(c->refCount() > 1);
    loader.unloadAll();
    QCOMPARE(good->state, console::PluginState::Stopped);
    QVERIFY(!good->snapin);
    QVERIFY(!good->factory);
    QVERIFY(!good->plugin);
    QVERIFY(!good->loader->isLoaded());
    QCOMPARE(c->refCount(), 1);
}

void TestConsole::legacyPluginVersion_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<qint64>("cutAt"); // bytes kept of the file, -1 for all
    QTest::addColumn<int>("version");  // -1: none found

    const QString legacy = QStringLiteral(VINDRA_FIXTURE_DIR "/liblegacy_plugin.so");
    QTest::newRow("a plug-in from before the metadata") << legacy << qint64(-1) << 1;
    QTest::newRow("a plug-in of today") << QStringLiteral(VINDRA_PLUGIN_DIR "/libsalesheet.so") << qint64(-1) << -1;
    QTest::newRow("a library that is no plug-in") << QStringLiteral(VINDRA_FIXTURE_DIR "/libnot_a_plugin.so") << qint64(-1)
                                                  << -1;
    // Cut short, the file's tables point past its end; nothing is read there.
    QTest::newRow("only the file header") << legacy << qint64(64) << -1;
    QTest::newRow("the header cut") << legacy << qint64(20) << -1;
    QTest::newRow("half of the file") << legacy << QFileInfo(legacy).size() / 2 << -1;
    QTest::newRow("an empty file") << legacy << qint64(0) << -1;
}

void TestConsole::legacyPluginVersion()
{
    QFETCH(QString, source);
    QFETCH(qint64, cutAt);
    QFETCH(int, version);
    QFile in(source);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(source));
    const QByteArray bytes = cutAt < 0 ? in.readAll() : in.read(cutAt);
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("libcopy.so"));
    QFile out(copy);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), qint64(bytes.size()));
    out.close();

    const std::optional<int> found = console::legacyPluginApiVersion(copy);
    QCOMPARE(found.value_or(-1), version);
}

void TestConsole::executableStartsBesideRefusedPlugins()
{
    QTemporaryDir folder;
    QString missing;
    QVERIFY2(fillPluginFolder(folder, &missing), qPrintable(missing));
    TestDatabase tdb(QStringLiteral("sqlite"), true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    QTemporaryDir home;
    const Run r = runVindra(home, {QStringLiteral("formula"), QStringLiteral("1+2"), QStringLiteral("--database"), tdb.url(),
                                   QStringLiteral("--plugins"), folder.path()});
    // The good plug-in runs its command; the others are told about, by name.
    QVERIFY2(r.code == 0, qPrintable(describe(r)));
    QCOMPARE(r.out.trimmed(), QStringLiteral("3"));
    QVERIFY2(r.err.contains(QStringLiteral("Dodatak „Stari dodatak“ 1.0 (libstale_plugin.so) nije učitan: napravljen za verziju %1")
                                .arg(host::ContractCompatVersion - 1)),
             qPrintable(describe(r)));
    QVERIFY2(r.err.contains(QStringLiteral("„Budući dodatak“")), qPrintable(describe(r)));
    QVERIFY2(r.err.contains(QStringLiteral("„liblegacy_plugin.so“ nije učitan: napravljen za verziju 1")), qPrintable(describe(r)));
    QVERIFY2(r.err.contains(QStringLiteral("„libnot_a_plugin.so“")), qPrintable(describe(r)));
}

void TestConsole::pluginLoaderWithoutFolder()
{
    QTemporaryDir parent;
    console::PluginLoader loader(parent.filePath(QStringLiteral("nema")));
    loader.loadAll();
    QVERIFY(loader.plugins().empty());
    QCOMPARE(loader.errors().size(), 1);
    QVERIFY(loader.errors().first().contains(QStringLiteral("nema")));
}

// --- main window -----------------------------------------------------------------------------

void TestConsole::mainWindowShowsSnapin()
{
    QStringList log;
    const auto fake = host::makeInterfaced<FakeConsole>();
    auto snapin = host::makeInterfaced<TestSnapin>(fake.get(), &log);
    QPointer<QWidget> viewerFrame = snapin->viewer->GetFrame();
    QPointer<QWidget> navigatorFrame = snapin->navigator->GetFrame();
    QVERIFY(!viewerFrame->parentWidget());
    int added = 0;
    QObject::connect(snapin->viewer->addAction, &QAction::triggered, [&added] { ++added; });

    {
        console::MainWindow window({ComPtr<host::ISnapin>(snapin.get())}, QStringLiteral("sqlite:/srv/vindra.db"),
                                   QStringLiteral("Mira Jovanović"));
        window.show();
        window.activateSnapin(0);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(window.windowTitle().contains(QStringLiteral("sqlite:/srv/vindra.db")));
        QVERIFY(window.windowTitle().contains(QStringLiteral("Mira Jovanović")));
        QCOMPARE(window.snapinList()->count(), 1);
        QCOMPARE(window.snapinList()->item(0)->text(), QStringLiteral("Zaključnice"));
        QVERIFY(!window.snapinList()->item(0)->icon().isNull());

        QCOMPARE(window.viewerFrame(), viewerFrame.data());
        QVERIFY(window.isAncestorOf(viewerFrame));
        QVERIFY(window.navigatorDock()->isAncestorOf(navigatorFrame));
        QVERIFY(viewerFrame->isVisible());
        QCOMPARE(log, (QStringList{"load", "show:borrowed", "showNavigator"}));

        QCOMPARE(window.snapinMenu()->title(), QStringLiteral("Zaključnice"));
        QVERIFY(window.snapinMenu()->actions().contains(snapin->viewer->addAction));
        QVERIFY(window.snapinToolBar()->actions().contains(snapin->viewer->addAction));
        QCOMPARE(snapin->viewer->addAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
        window.snapinMenu()->actions().first()->trigger();
        QCOMPARE(added, 1);
        // The shortcut works from anywhere in the window.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.snapinList()->setFocus();
        QTest::keyClick(window.snapinList(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(added, 2);

        window.releaseSnapins();
        QCOMPARE(log.mid(3), (QStringList{"hide:borrowed"}));
        QVERIFY2(viewerFrame && navigatorFrame, "the window never deletes a module's frame");
        QCOMPARE(viewerFrame->parentWidget(), nullptr);
        QCOMPARE(navigatorFrame->parentWidget(), nullptr);
        QVERIFY(window.snapinMenu()->actions().isEmpty());
        QVERIFY(window.snapinToolBar()->actions().isEmpty());
        QCOMPARE(snapin->refCount(), 1);
    }
    // The module deletes its frames when its viewer and navigator go.
    QVERIFY(viewerFrame);
    snapin = nullptr;
    QVERIFY(!viewerFrame);
    QVERIFY(!navigatorFrame);
}

void TestConsole::mainWindowRemembersLayout()
{
    QSettings().clear();
    {
        console::MainWindow window({}, QStringLiteral("sqlite:/a.db"), QStringLiteral("Ana"));
        window.restoreLayout();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(910, 610);
        window.navigatorDock()->hide();
        window.close();
    }
    console::MainWindow again({}, QStringLiteral("sqlite:/a.db"), QStringLiteral("Ana"));
    again.restoreLayout();
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), QSize(910, 610));
    QVERIFY(!again.navigatorDock()->isVisible());
}

// --- the executable --------------------------------------------------------------------------

void TestConsole::moduleCommandSignsIn_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password"); // null: not in the environment
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    const QString refused = QStringLiteral("Pogrešno korisničko ime ili lozinka.");
    QTest::newRow("sqlite: the operating-system user") << "sqlite" << QString() << QString() << QByteArray() << 0 << "3";
    if (!TestDatabase::backends().contains(QStringLiteral("mariadb")))
        return;
    QTest::newRow("mariadb: right password") << "mariadb" << "vesna" << "Mrežica 2026" << QByteArray() << 0 << "3";
    QTest::newRow("mariadb: password on stdin") << "mariadb" << "vesna" << QString() << QByteArray("Mrežica 2026\n")
                                                << 0 << "3";
    QTest::newRow("mariadb: wrong password") << "mariadb" << "vesna" << "Mrezica 2026" << QByteArray() << 1 << refused;
    QTest::newRow("mariadb: unknown user") << "mariadb" << "nepoznat" << "Mrežica 2026" << QByteArray() << 1 << refused;
    QTest::newRow("mariadb: user without password") << "mariadb" << "bez" << "" << QByteArray() << 1 << refused;
}

void TestConsole::moduleCommandSignsIn()
{
    QFETCH(QString, backend);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QString, shown);
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    UserAccounts accounts(tdb.connection());
    accounts.create(QStringLiteral("vesna"), QStringLiteral("Vesna"), QStringLiteral("Marić"),
                    console::PasswordHash::hash("Mrežica 2026"), {});
    accounts.create(QStringLiteral("bez"), QStringLiteral("Bez"), QStringLiteral("Lozinke"), {}, {});
    QMap<QString, QString> env;
    if (!user.isNull())
        env.insert(QStringLiteral("VINDRA_USER"), user);
    if (!password.isNull())
        env.insert(QStringLiteral("VINDRA_PASSWORD"), password);
    QTemporaryDir home;
    const Run r = runVindra(home,
                            {QStringLiteral("formula"), QStringLiteral("1+2"), QStringLiteral("--database"), tdb.url(),
                             QStringLiteral("--plugins"), QStringLiteral(VINDRA_PLUGIN_DIR)},
                            input, env);
    QVERIFY2(r.code == code, qPrintable(describe(r)));
    QVERIFY2((code == 0 ? r.out.trimmed() == shown : r.err.contains(shown)), qPrintable(describe(r)));
}

void TestConsole::executableInit()
{
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("nova.db"));
    const QString url = QStringLiteral("sqlite:") + file;
    const Run first = runVindra(home, {QStringLiteral("init"), QStringLiteral("--database"), url, QStringLiteral("--demo")});
    QVERIFY2(first.code == 0, qPrintable(describe(first)));
    QVERIFY2(first.out.contains(QStringLiteral("Šema: verzija 0 → %1").arg(db::Schema::latestVersion())), qPrintable(first.out));
    QVERIFY2(first.out.contains(QStringLiteral("Primer podataka je upisan")), qPrintable(first.out));

    const Run second = runVindra(home, {QStringLiteral("init"), QStringLiteral("--database"), url, QStringLiteral("--demo")});
    QVERIFY2(second.code == 0, qPrintable(describe(second)));
    QVERIFY2(second.out.contains(QStringLiteral("već na verziji")), qPrintable(second.out));
    QVERIFY2(second.out.contains(QStringLiteral("ništa nije dodato")), qPrintable(second.out));

    const QString plainFile = home.filePath(QStringLiteral("prazna.db"));
    const Run plain = runVindra(home, {QStringLiteral("init"), QStringLiteral("--database"), QStringLiteral("sqlite:") + plainFile});
    QVERIFY2(plain.code == 0, qPrintable(describe(plain)));

    const auto c = db::Connection::open(url);
    QCOMPARE(db::Schema::version(*c), db::Schema::latestVersion());
    QVERIFY(count(*c, QStringLiteral("salesheet")) > 0);
    const auto empty = db::Connection::open(QStringLiteral("sqlite:") + plainFile);
    QCOMPARE(db::Schema::version(*empty), db::Schema::latestVersion());
    QCOMPARE(count(*empty, QStringLiteral("salesheet")), 0);
    QVERIFY2(!QFile::exists(home.filePath(QStringLiteral("data/Vindra/vindra/vindra.db"))),
             "init on a given database leaves the embedded one alone");
}

void TestConsole::executableScreenshot_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QSize>("size");
    QTest::newRow("given size") << QStringList{"--size", "1024x640"} << QSize(1024, 640);
    QTest::newRow("default size") << QStringList{} << QSize(1280, 800);
}

void TestConsole::executableScreenshot()
{
    QFETCH(QStringList, extra);
    QFETCH(QSize, size);
    QTemporaryDir home;
    const QString png = home.filePath(QStringLiteral("prozor.png"));
    const Run r = runVindra(home, QStringList{QStringLiteral("--screenshot"), png} + extra);
    QVERIFY2(r.code == 0, qPrintable(describe(r)));
    QVERIFY(QFile::exists(png));
    const QImage image(png);
    QCOMPARE(image.size(), size);

    // The demo database was made in the temporary home, with the demo data.
    const QString embedded = home.filePath(QStringLiteral("data/Vindra/vindra/vindra.db"));
    QVERIFY(QFile::exists(embedded));
    const auto c = db::Connection::open(QStringLiteral("sqlite:") + embedded);
    QVERIFY(count(*c, QStringLiteral("salesheet")) > 0);
    QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM user WHERE username = :u"),
                       {{QStringLiteral("u"), UserAccounts::osUserName()}})
                 .toInt(),
             1);
}

void TestConsole::executableRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown command") << QStringList{"nepostojeca"} << 2 << "Nepoznata komanda: nepostojeca";
    QTest::newRow("unknown option") << QStringList{"--nepostojeca"} << 2 << "usage:";
    QTest::newRow("bad database URL") << QStringList{"init", "--database", "oracle://x"} << 1 << "Nepoznata vrsta baze";
    QTest::newRow("password in the URL") << QStringList{"init", "--database", "mysql://root:tajna@localhost/x"} << 1
                                         << "Lozinka baze se ne navodi";
    QTest::newRow("init with a stray word") << QStringList{"init", "sutra"} << 2 << "usage: vindra init";
    QTest::newRow("init without the administrator's name") << QStringList{"init", "--admin"} << 2 << "usage: vindra init";
    QTest::newRow("administrator on the embedded database")
        << QStringList{"init", "--admin", "sef", "--database", "sqlite:nova.db"} << 1 << "korisnik operativnog sistema";
    QTest::newRow("user rights without a name") << QStringList{"user", "rights"} << 2 << "usage: vindra user";
    QTest::newRow("rights given and taken at once")
        << QStringList{"user", "rights", "ana", "--none", "--right", "SH:register"} << 2 << "usage: vindra user";
    QTest::newRow("screenshot of a sheet that does not exist")
        << QStringList{"--screenshot", "nema.png", "--open", "999/99"} << 1 << "999/99";
}

void TestConsole::executableRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir home;
    const Run r = runVindra(home, args);
    QVERIFY2(r.code == code, qPrintable(describe(r)));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("tajna")), "a password given in a URL is never echoed");
}

void TestConsole::databaseIsNotMadeByMistake_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("sqlite: missing folder") << "sqlite" << "missing folder" << "Fascikla „";
    QTest::newRow("sqlite: missing file") << "sqlite" << "missing file" << "ne postoji";
    QTest::newRow("sqlite: zero-byte file") << "sqlite" << "zero bytes" << "je prazna";
    QTest::newRow("sqlite: not a database") << "sqlite" << "text" << "nije baza podataka ovog programa";
    QTest::newRow("sqlite: empty database") << "sqlite" << "empty database" << "je prazna";
    QTest::newRow("sqlite: tables without a version") << "sqlite" << "foreign" << "nema oznaku verzije";
    if (!TestDatabase::backends().contains(QStringLiteral("mariadb")))
        return;
    QTest::newRow("mariadb: empty database") << "mariadb" << "empty database" << "je prazna";
    QTest::newRow("mariadb: tables without a version") << "mariadb" << "foreign" << "nema oznaku verzije";
}

// Only init and the default database's first start make a database: a
// mistyped path, an empty file or another program's database given to a
// command is refused with a message, and nothing is made or changed.
void TestConsole::databaseIsNotMadeByMistake()
{
    QFETCH(QString, backend);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir home;
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    QString url = tdb.url();
    QString file = db::ConnectionUrl::parse(url).path;
    if (kind == QLatin1String("missing folder")) {
        file = home.filePath(QStringLiteral("nema/baza.db"));
    } else if (kind == QLatin1String("missing file")) {
        file = home.filePath(QStringLiteral("bazaa.db"));
    } else if (kind == QLatin1String("zero bytes")) {
        file = home.filePath(QStringLiteral("prazna.db"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("text")) {
        file = home.filePath(QStringLiteral("beleske.db"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Spisak za nabavku\n");
    } else if (kind == QLatin1String("foreign")) {
        tdb.connection().execute(QStringLiteral("CREATE TABLE settings (a INTEGER)"));
        tdb.connection().execute(QStringLiteral("CREATE TABLE narudzbe (b INTEGER)"));
    }
    if (backend == QLatin1String("sqlite"))
        url = QStringLiteral("sqlite:") + file;
    const auto snapshot = [&]() -> QByteArray {
        if (backend == QLatin1String("sqlite")) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        }
        QSqlQuery q = tdb.connection().exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                           "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"));
        QByteArray names;
        while (q.next())
            names += q.value(0).toString().toUtf8() + ' ';
        return names;
    };
    // SQLite: the file as it stands once the test's own connection let go of it.
    if (backend == QLatin1String("sqlite"))
        tdb.connection().disconnect();
    const QByteArray before = snapshot();
    const bool existed = QFile::exists(file);

    for (const QStringList& command : {QStringList{"sheets"}, QStringList{"number"}, QStringList{"--screenshot", home.filePath("p.png")}}) {
        const Run r = runVindra(home, command + QStringList{"--database", url, "--plugins", QStringLiteral(VINDRA_PLUGIN_DIR)});
        QVERIFY2(r.code == 1, qPrintable(command.join(' ') + QLatin1Char('\n') + describe(r)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    }
    QCOMPARE(QFile::exists(file), existed);
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    QCOMPARE(snapshot(), before);
}

// A database that cannot be written serves every read, and a write says why
// it was refused: on SQLite a read-only file in a read-only folder, on a
// server an account that may only read.
void TestConsole::readOnlyDatabaseServesReads()
{
    QFETCH(QString, backend);
    QTemporaryDir home;
    QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::WriteOther));
    TestDatabase tdb(backend, true);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    console::DemoData::install(tdb.connection());
    QString url = tdb.url();
    QStringList program;
    QMap<QString, QString> env;
    QByteArray before;
    QString file;
    if (backend == QLatin1String("sqlite")) {
        // Root writes any file: the program then runs as a user who may not.
        tdb.connection().disconnect();
        const QDir folder(home.filePath(QStringLiteral("arhiva")));
        QVERIFY(QDir().mkpath(folder.path()));
        file = folder.filePath(QStringLiteral("vindra.db"));
        QVERIFY(QFile::copy(db::ConnectionUrl::parse(url).path, file));
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                         | QFileDevice::ExeOther));
        url = QStringLiteral("sqlite:") + file;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
        if (geteuid() == 0)
            program = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), QStringLiteral("--")};
        env.insert(QStringLiteral("USER"), geteuid() == 0 ? QStringLiteral("nobody") : UserAccounts::osUserName());
    } else {
        UserAccounts(tdb.connection()).create(QStringLiteral("vesna"), QStringLiteral("Vesna"), QStringLiteral("Marić"),
                                              console::PasswordHash::hash("Mrežica 2026"), {});
        const db::ConnectionUrl server = db::ConnectionUrl::parse(url);
        const QString account = QStringLiteral("vt_citac_%1").arg(QCoreApplication::applicationPid());
        tdb.connection().execute(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(account));
        tdb.connection().execute(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY ''").arg(account));
        tdb.connection().execute(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'localhost'").arg(server.database, account));
        db::ConnectionUrl reader = server;
        reader.user = account;
        url = reader.toString();
        env.insert(QStringLiteral("VINDRA_USER"), QStringLiteral("vesna"));
        env.insert(QStringLiteral("VINDRA_PASSWORD"), QStringLiteral("Mrežica 2026"));
        env.insert(QStringLiteral("VINDRA_DB_PASSWORD"), QString());
    }
    const auto run = [&](const QStringList& args) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("VINDRA_USER"));
        e.remove(QStringLiteral("VINDRA_PASSWORD"));
        e.insert(QStringLiteral("HOME"), home.path());
        e.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("VINDRA_DB_PASSWORD"), qEnvironmentVariable("VINDRA_DB_PASSWORD"));
        for (auto it = env.cbegin(); it != env.cend(); ++it)
            e.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(e);
        const QStringList all = program + QStringList{QStringLiteral(VINDRA_BIN_DIR "/vindra")} + args
            + QStringList{QStringLiteral("--database"), url, QStringLiteral("--plugins"), QStringLiteral(VINDRA_PLUGIN_DIR)};
        p.start(all.first(), all.mid(1));
        p.waitForFinished(120000);
        return Run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                   QString::fromUtf8(p.readAllStandardError())};
    };
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const Run list = run({QStringLiteral("sheets")});
    QVERIFY2(list.code == 0 && list.out.contains(QStringLiteral("001/") + yy), qPrintable(describe(list)));
    const Run number = run({QStringLiteral("number")});
    QVERIFY2(number.code == 0 && number.out.trimmed() == QStringLiteral("008/") + yy, qPrintable(describe(number)));
    const QString pdf = home.filePath(QStringLiteral("z.pdf"));
    const Run print = run({QStringLiteral("print"), QStringLiteral("001/") + yy, QStringLiteral("--pdf"), pdf});
    QVERIFY2(print.code == 0 && QFile::exists(pdf), qPrintable(describe(print)));
    if (backend == QLatin1String("sqlite")) {
        // The window opens on it as well: no restore can replace a database
        // in a folder that may not be written, so it needs no lock there.
        const Run window = run({QStringLiteral("--screenshot"), home.filePath(QStringLiteral("prozor.png"))});
        QVERIFY2(window.code == 0 && QFile::exists(home.filePath(QStringLiteral("prozor.png"))), qPrintable(describe(window)));
    }

    const Run write = run({QStringLiteral("sheet"), QStringLiteral("new"), QStringLiteral("--partner"), QStringLiteral("1")});
    QVERIFY2(write.code == 1, qPrintable(describe(write)));
    const QString why = backend == QLatin1String("sqlite") ? QStringLiteral("samo za čitanje") : QStringLiteral("nema pravo");
    QVERIFY2(write.err.contains(why) && write.err.contains(QStringLiteral("izmena nije upisana")), qPrintable(write.err));

    if (backend == QLatin1String("sqlite")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);
        QFile::setPermissions(QFileInfo(file).absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else {
        tdb.connection().execute(QStringLiteral("DROP USER '%1'@'localhost'").arg(db::ConnectionUrl::parse(url).user));
        QCOMPARE(count(tdb.connection(), QStringLiteral("salesheet")), 7);
    }
}

void TestConsole::embeddedDatabaseIsPrivate()
{
    QTemporaryDir home;
    const Run r = runVindra(home, {QStringLiteral("sheets"), QStringLiteral("--plugins"), QStringLiteral(VINDRA_PLUGIN_DIR)});
    QVERIFY2(r.code == 0, qPrintable(describe(r)));
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // Every folder the program made, and the file, for their owner alone.
    for (const char* folder : {"data", "data/Vindra", "data/Vindra/vindra"})
        QCOMPARE(mode(home.filePath(QString::fromLatin1(folder))), 0700);
    QCOMPARE(mode(home.filePath(QStringLiteral("data/Vindra/vindra/vindra.db"))), 0600);
}

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
