#include "data/SalesheetDMUnit.h"
#include "db/Connection.h"
#include "host/HostTexts.h"
#include "host/PluginApi.h"
#include "host/TCustomViewerForm.h"
#include "data/GlobalConsole.h"
#include "module/SalesheetIntf.h"
#include "module/SalesheetSnapin.h"
#include "resources/SalesheetResourceString.h"
#include "support/FakeConsole.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestDatabase.h"
#include "ui/SalesheetNavigatorUnit.h"
#include "ui/SalesheetViewerUnit.h"
#include "console/MainWindow.h"
#include "widgets/ValueListEditor.h"

#include <QApplication>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolBar>
#include <QTest>
#include <QTextStream>
#include <dlfcn.h>
#include <memory>

using host::ComPtr;

namespace {

// SalesheetDM as the loaded module has it, without a connection, for one
// test; GlobalConsole is cleared again afterwards. Declare it before the
// snap-ins and consoles of the test, so that they go first.
struct LinkedModule {
    LinkedModule() : dm(std::make_unique<TSalesheetDM>()) { SalesheetDM = dm.get(); }
    ~LinkedModule()
    {
        GlobalConsole = nullptr;
        SalesheetDM = nullptr;
    }
    LinkedModule(const LinkedModule&) = delete;
    LinkedModule& operator=(const LinkedModule&) = delete;

    std::unique_ptr<TSalesheetDM> dm;
};

// A console whose security service is missing until the test brings it back.
class OutageConsole : public FakeConsole {
public:
    using FakeConsole::GetService;
    bool GetService(const QUuid& iid, void** out) override
    {
        if (securityMissing && iid == host::IID_ISecurityService) {
            ++missedLookups;
            if (out)
                *out = nullptr;
            return false;
        }
        return FakeConsole::GetService(iid, out);
    }

    bool securityMissing = true;
    int missedLookups = 0;
};

// A console that logs every reference the module gives back.
class RecordingConsole : public FakeConsole {
public:
    explicit RecordingConsole(QStringList* log) : m_log(log) {}
    int Release() override
    {
        QStringList* log = m_log;
        const int left = FakeConsole::Release();
        if (left > 0)
            *log << QStringLiteral("console released, %1 left").arg(left);
        return left;
    }

private:
    QStringList* m_log;
};

// The same interface of an object is the same object.
host::IInterface* identity(host::IInterface* object)
{
    void* raw = nullptr;
    if (!object || !object->QueryInterface(host::IID_IInterface, &raw))
        return nullptr;
    auto* unknown = static_cast<host::IInterface*>(raw);
    unknown->Release();
    return unknown;
}

// Asks for an interface and answers it as IInterface, converted from the
// type QueryInterface wrote (which is the one asked for); null when refused.
ComPtr<host::IInterface> ask(host::IInterface* object, const QUuid& iid)
{
    void* raw = nullptr;
    if (!object->QueryInterface(iid, &raw))
        return nullptr;
    host::IInterface* answer = nullptr;
    if (iid == IID_ISalesheet)
        answer = static_cast<ISalesheet*>(raw);
    else if (iid == host::IID_ISnapin)
        answer = static_cast<host::ISnapin*>(raw);
    else if (iid == host::IID_IViewer)
        answer = static_cast<host::IViewer*>(raw);
    else if (iid == host::IID_INavigable)
        answer = static_cast<host::INavigable*>(raw);
    else if (iid == host::IID_ICommandProvider)
        answer = static_cast<host::ICommandProvider*>(raw);
    else
        answer = static_cast<host::IInterface*>(raw);
    return ComPtr<host::IInterface>::adopt(answer);
}

// A connection that can never be opened.
std::unique_ptr<db::Connection> unreachableConnection()
{
    db::ConnectionUrl url;
    url.backend = db::Backend::SQLite;
    url.path = QStringLiteral("/nonexistent-vindra-folder/none/salesheet.db");
    return std::make_unique<db::Connection>(url);
}

const QString NoSecurityText = host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME);

} // namespace

class TestSnapin : public QObject {
    Q_OBJECT

private slots:
    void factoryHandsOutOneSnapin();
    void snapinAnswersInterfaces_data();
    void snapinAnswersInterfaces();
    void snapinDescribesItself();
    void viewerFrameListsTheSheets();
    void releasingTheSnapinTakesNavigatorThenViewer();

    void loadWithOpenConnectionLooksNothingUp_data() { TestDatabase::addBackends(); }
    void loadWithOpenConnectionLooksNothingUp();
    void loadHandsOverTheSharedConnection_data() { TestDatabase::addBackends(); }
    void loadHandsOverTheSharedConnection();
    void loadKeepsAHeldClosedConnection_data() { TestDatabase::addBackends(); }
    void loadKeepsAHeldClosedConnection();
    void loadWithoutSecurityServiceTriesAgainLater_data() { TestDatabase::addBackends(); }
    void loadWithoutSecurityServiceTriesAgainLater();
    void loadShowsAFailedConnect();
    void loadUsesTheViewersOwnConsole();

    void showNavigatorSetsSearchKeysOnceOpen_data();
    void showNavigatorSetsSearchKeysOnceOpen();
    void showAndHideHandTheGridOverAfterTheFrame();
    void mainWindowShowsTheListOnce();

    void commandsAreListed();
    void runCommand_data();
    void runCommand();

    void realLibraryLoadsAndUnloadsInOrder();
};

void TestSnapin::factoryHandsOutOneSnapin()
{
    LinkedModule module;
    auto first = host::makeInterfaced<FakeConsole>();
    auto second = host::makeInterfaced<FakeConsole>();
    auto factory = host::makeInterfaced<TSalesheetSnapinFactory>();

    ComPtr<host::ISnapin> a = factory->CreateSnapin(first.get());
    QVERIFY(a);
    QCOMPARE(GlobalConsole.get(), static_cast<host::IConsole*>(first.get()));
    ComPtr<host::ISnapin> b = factory->CreateSnapin(second.get());
    QCOMPARE(b.get(), a.get());
    // The console of the latest request wins; the snap-in keeps the one it was made with.
    QCOMPARE(GlobalConsole.get(), static_cast<host::IConsole*>(second.get()));
    QCOMPARE(static_cast<TSalesheetSnapin*>(a.get())->console(), static_cast<host::IConsole*>(first.get()));
}

void TestSnapin::snapinAnswersInterfaces_data()
{
    QTest::addColumn<QUuid>("iid");
    QTest::addColumn<QString>("answer");

    QTest::newRow("ISalesheet is the snap-in") << IID_ISalesheet << "snapin";
    QTest::newRow("ISnapin is the snap-in") << host::IID_ISnapin << "snapin";
    QTest::newRow("IInterface is the snap-in") << host::IID_IInterface << "snapin";
    QTest::newRow("IViewer is the viewer") << host::IID_IViewer << "viewer";
    QTest::newRow("INavigable is the navigator") << host::IID_INavigable << "navigator";
    QTest::newRow("ICommandProvider is the command table") << host::IID_ICommandProvider << "commands";
    QTest::newRow("IConsole is refused") << host::IID_IConsole << "none";
    QTest::newRow("ISnapinFactory is refused") << host::IID_ISnapinFactory << "none";
}

void TestSnapin::snapinAnswersInterfaces()
{
    QFETCH(QUuid, iid);
    QFETCH(QString, answer);
    LinkedModule module;
    auto console = host::makeInterfaced<FakeConsole>();
    auto snapin = host::makeInterfaced<TSalesheetSnapin>(console.get());

    if (answer == QLatin1String("none")) {
        void* raw = snapin.get();
        QVERIFY(!snapin->QueryInterface(iid, &raw));
        QCOMPARE(raw, nullptr);
        return;
    }
    const ComPtr<host::IInterface> held = ask(snapin.get(), iid);
    QVERIFY(held);
    host::IInterface* const snapinIdentity = identity(snapin.get());
    if (answer == QLatin1String("snapin")) {
        QCOMPARE(identity(held.get()), snapinIdentity);
        return;
    }
    QVERIFY(identity(held.get()) != snapinIdentity);
    if (answer == QLatin1String("viewer"))
        QVERIFY(dynamic_cast<TSalesheetViewer*>(held.get()));
    else if (answer == QLatin1String("navigator"))
        QVERIFY(dynamic_cast<TSalesheetNavigator*>(held.get()));
    else
        QVERIFY(dynamic_cast<host::ICommandProvider*>(held.get()));
    // Asked again, the snap-in answers the one object it holds.
    QCOMPARE(identity(ask(snapin.get(), iid).get()), identity(held.get()));
}

void TestSnapin::snapinDescribesItself()
{
    LinkedModule module;
    auto console = host::makeInterfaced<FakeConsole>();
    auto snapin = host::makeInterfaced<TSalesheetSnapin>(console.get());

    QCOMPARE(snapin->GetName(), QStringLiteral("Zaključnice"));
    QCOMPARE(snapin->GetDescription(), QStringLiteral("Upravljanje zaključnicama"));
    QCOMPARE(snapin->GetSnapinType(), 2051);
    QCOMPARE(snapin->GetDataSet(), static_cast<db::DataSet*>(module.dm->SalesheetZQ));
    const QPixmap image = snapin->GetImage();
    QCOMPARE(image.size(), QSize(16, 16));
    QVERIFY(!module.dm->ImageList.isEmpty());
    QCOMPARE(image.toImage(), module.dm->ImageList.first().toImage());
    // The viewer carries the snap-in's type code.
    auto viewer = snapin.query<host::IViewer>();
    QCOMPARE(static_cast<TSalesheetViewer*>(viewer.get())->typeCode(), 2051);
}

void TestSnapin::viewerFrameListsTheSheets()
{
    LinkedModule module;
    auto console = host::makeInterfaced<FakeConsole>();
    auto viewer = host::makeInterfaced<TSalesheetViewer>(console.get());

    auto* frame = qobject_cast<host::TCustomViewerForm*>(viewer->GetFrame());
    QVERIFY(frame);
    QCOMPARE(frame->DBG->dataSource(), module.dm->SalesheetDS);
    QCOMPARE(viewer->GetActionList(), frame->ActionList);
    // Created once: later calls hand out the same frame.
    QCOMPARE(viewer->GetFrame(), static_cast<QWidget*>(frame));
}

void TestSnapin::releasingTheSnapinTakesNavigatorThenViewer()
{
    LinkedModule module;
    auto console = host::makeInterfaced<FakeConsole>();
    QStringList log;
    {
        auto factory = host::makeInterfaced<TSalesheetSnapinFactory>();
        ComPtr<host::ISnapin> snapin = factory->CreateSnapin(console.get());
        QWidget* viewerFrame = snapin.query<host::IViewer>()->GetFrame();
        QWidget* navigatorFrame = snapin.query<host::INavigable>()->GetFrame();
        connect(viewerFrame, &QObject::destroyed, this, [&log] { log << QStringLiteral("viewer frame"); });
        connect(navigatorFrame, &QObject::destroyed, this, [&log] { log << QStringLiteral("navigator frame"); });
        snapin = nullptr;
        // The factory still holds the snap-in, and with it the frames.
        QVERIFY(log.isEmpty());
    }
    QCOMPARE(log, QStringList({QStringLiteral("navigator frame"), QStringLiteral("viewer frame")}));
}

void TestSnapin::loadWithOpenConnectionLooksNothingUp()
{
    QFETCH(QString, backend);
    TestDatabase database(backend);
    QVERIFY2(database.isOpen(), qPrintable(database.error()));
    LinkedModule module;
    module.dm->SetZConnection(&database.connection());
    auto console = host::makeInterfaced<FakeConsole>();
    MessageBoxRecorder boxes;
    auto viewer = host::makeInterfaced<TSalesheetViewer>(console.get());

    viewer->Load(nullptr);

    QCOMPARE(console->totalServiceRequests(), 0);
    QCOMPARE(console->connectCalls(), 0);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(module.dm->connection(), &database.connection());
}

void TestSnapin::loadHandsOverTheSharedConnection()
{
    QFETCH(QString, backend);
    TestDatabase database(backend);
    QVERIFY2(database.isOpen(), qPrintable(database.error()));
    database.connection().disconnect();
    LinkedModule module;
    auto console = host::makeInterfaced<FakeConsole>();
    console->setConnection(&database.connection());
    MessageBoxRecorder boxes;
    auto viewer = host::makeInterfaced<TSalesheetViewer>(console.get());

    viewer->Load(nullptr);

    QCOMPARE(console->serviceRequests(host::IID_ISecurityService), 1);
    QCOMPARE(console->connectCalls(), 1);
    QCOMPARE(module.dm->connection(), &database.connection());
    QVERIFY(module.dm->connected());
    QCOMPARE(boxes.count(), 0);

    // Once open, a later Load has nothing to do.
    viewer->Load(nullptr);
    QCOMPARE(console->totalServiceRequests(), 1);
    QCOMPARE(console->connectCalls(), 1);
}

void TestSnapin::loadKeepsAHeldClosedConnection()
{
    QFETCH(QString, backend);
    TestDatabase database(backend);
    QVERIFY2(database.isOpen(), qPrintable(database.error()));
    std::unique_ptr<db::Connection> held = database.openAnother();
    held->disconnect();
    LinkedModule module;
    module.dm->SetZConnection(held.get());
    auto console = host::makeInterfaced<FakeConsole>();
    // The service would hand out another object: it must not replace the held one.
    console->setConnection(&database.connection());
    MessageBoxRecorder boxes;
    auto viewer = host::makeInterfaced<TSalesheetViewer>(console.get());

    viewer->Load(nullptr);

    QCOMPARE(console->serviceRequests(host::IID_ISecurityService), 1);
    QCOMPARE(console->connectCalls(), 1);
    QCOMPARE(module.dm->connection(), held.get());
    QCOMPARE(boxes.count(), 0);
}

void TestSnapin::loadWithoutSecurityServiceTriesAgainLater()
{
    QFETCH(QString, backend);
    TestDatabase database(backend);
    QVERIFY2(database.isOpen(), qPrintable(database.error()));
    database.connection().disconnect();
    LinkedModule module;
    auto console = host::makeInterfaced<OutageConsole>();
    console->setConnection(&database.connection());
    MessageBoxRecorder boxes;
    auto viewer = host::makeInterfaced<TSalesheetViewer>(console.get());

    viewer->Load(nullptr);

    QCOMPARE(console->missedLookups, 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown().first().kind, host::MessageKind::Error);
    QCOMPARE(boxes.shown().first().text, NoSecurityText);
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(module.dm->connection(), nullptr);
    QCOMPARE(console->connectCalls(), 0);

    // Still without a service: asked again, told again.
    viewer->Load(nullptr);
    QCOMPARE(console->missedLookups, 2);
    QCOMPARE(boxes.count(), 2);

    console->securityMissing = false;
    viewer->Load(nullptr);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(console->connectCalls(), 1);
    QCOMPARE(module.dm->connection(), &database.connection());
    QVERIFY(module.dm->connected());
}

void TestSnapin::loadShowsAFailedConnect()
{
    LinkedModule module;
    std::unique_ptr<db::Connection> unreachable = unreachableConnection();
    auto console = host::makeInterfaced<FakeConsole>();
    console->setConnection(unreachable.get());
    MessageBoxRecorder boxes;
    auto viewer = host::makeInterfaced<TSalesheetViewer>(console.get());

    // The refusal is shown here; it never reaches the host that called Load.
    viewer->Load(nullptr);

    QCOMPARE(console->connectCalls(), 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown().first().kind, host::MessageKind::Error);
    QVERIFY2(boxes.shown().first().text.startsWith(QStringLiteral("Veza sa bazom")), qPrintable(boxes.shown().first().text));
    QVERIFY(!module.dm->connected());
}

void TestSnapin::loadUsesTheViewersOwnConsole()
{
    TestDatabase database(QStringLiteral("sqlite"));
    QVERIFY2(database.isOpen(), qPrintable(database.error()));
    LinkedModule module;
    auto first = host::makeInterfaced<FakeConsole>();
    first->setConnection(&database.connection());
    auto later = host::makeInterfaced<FakeConsole>();
    later->removeService(host::IID_ISecurityService);
    MessageBoxRecorder boxes;
    auto factory = host::makeInterfaced<TSalesheetSnapinFactory>();
    ComPtr<host::ISnapin> snapin = factory->CreateSnapin(first.get());
    factory->CreateSnapin(later.get());

    snapin.query<host::IViewer>()->Load(snapin.get());

    QCOMPARE(later->totalServiceRequests(), 0);
    QCOMPARE(first->serviceRequests(host::IID_ISecurityService), 1);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(module.dm->connected());
}

void TestSnapin::showNavigatorSetsSearchKeysOnceOpen_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("holdsClosedConnection");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: no connection yet", qPrintable(backend)) << backend << false;
        QTest::addRow("%s: closed connection", qPrintable(backend)) << backend << true;
    }
}

void TestSnapin::showNavigatorSetsSearchKeysOnceOpen()
{
    QFETCH(QString, backend);
    QFETCH(bool, holdsClosedConnection);
    TestDatabase database(backend, true);
    QVERIFY2(database.isOpen(), qPrintable(database.error()));
    database.connection().exec(QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, docname) VALUES ('2024-01-02', 1, 1, 'b')"));
    database.connection().exec(QStringLiteral("INSERT INTO salesheet (documentdate, partnerid, userid, docname) VALUES ('2024-03-01', 1, 1, 'a')"));
    database.connection().disconnect();
    LinkedModule module;
    if (holdsClosedConnection)
        module.dm->SetZConnection(&database.connection());
    auto console = host::makeInterfaced<FakeConsole>();
    auto navigator = host::makeInterfaced<TSalesheetNavigator>(console.get());

    auto* frame = qobject_cast<TSalesheetNavigatorForm*>(navigator->GetFrame());
    QVERIFY(frame);
    QVERIFY(!frame->SearchKeysReady);
    // Setting up the keys puts the cursor on the first value: a cursor left on
    // the second row shows that it did not run.
    frame->SearchVLE->addRow(QStringLiteral("first"));
    frame->SearchVLE->addRow(QStringLiteral("second"));
    frame->SearchVLE->setCurrentCell(1, 1);

    navigator->ShowNavigator();
    QVERIFY(frame->isVisible());
    QVERIFY(!frame->SearchKeysReady);
    QCOMPARE(frame->SearchVLE->currentRow(), 1);

    module.dm->SetZConnection(&database.connection());
    database.connection().connect();
    navigator->ShowNavigator();
    QVERIFY(frame->SearchKeysReady);
    QCOMPARE(frame->SearchVLE->currentRow(), 0);
    // The first set-up also fills the list: every sheet, newest first.
    QVERIFY(module.dm->SalesheetZQ->isActive());
    QCOMPARE(module.dm->SalesheetZQ->recordCount(), 2);
    QCOMPARE(module.dm->SalesheetZQdocname->asString(), QStringLiteral("a"));

    frame->SearchVLE->setCurrentCell(1, 1);
    navigator->HideNavigator();
    QVERIFY(!frame->isVisible());
    navigator->ShowNavigator();
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->SearchVLE->currentRow(), 1);
    QCOMPARE(console->totalServiceRequests(), 0);
}

void TestSnapin::showAndHideHandTheGridOverAfterTheFrame()
{
    LinkedModule module;
    auto console = host::makeInterfaced<FakeConsole>();
    auto viewer = host::makeInterfaced<TSalesheetViewer>(console.get());
    auto* frame = qobject_cast<host::TCustomViewerForm*>(viewer->GetFrame());
    QVERIFY(frame);
    QVector<QPair<QWidget*, bool>> calls; // grid handed over, frame visible at that moment
    console->onSetActiveGrid = [&](QWidget* grid) { calls.append({grid, frame->isVisible()}); };

    viewer->Show();
    viewer->Hide();

    const QVector<QPair<QWidget*, bool>> expected{{frame->DBG, true}, {nullptr, false}};
    QCOMPARE(calls, expected);
}

// In the host's window each of the list's actions is on one tool bar only,
// and the list's shortcuts work from the search panel beside it.
void TestSnapin::mainWindowShowsTheListOnce()
{
    LinkedModule module;
    auto console = host::makeInterfaced<FakeConsole>();
    MessageBoxRecorder boxes;
    auto snapin = host::makeInterfaced<TSalesheetSnapin>(console.get());
    auto* viewer = qobject_cast<TSalesheetViewerForm*>(snapin.query<host::IViewer>()->GetFrame());
    auto* navigator = qobject_cast<TSalesheetNavigatorForm*>(snapin.query<host::INavigable>()->GetFrame());
    QVERIFY(viewer && navigator);
    {
        console::MainWindow window({ComPtr<host::ISnapin>(snapin.get())}, QStringLiteral("sqlite:/a.db"),
                                   QStringLiteral("Mira Jovanović"));
        window.show();
        window.activateSnapin(0);
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QList<QToolBar*> bars = window.findChildren<QToolBar*>();
        for (QAction* a : viewer->ActionList->actions()) {
            int shown = 0;
            for (const QToolBar* bar : std::as_const(bars))
                shown += bar->isVisible() && bar->actions().contains(a) ? 1 : 0;
            QVERIFY2(shown <= 1, qPrintable(a->text()));
        }
        QVERIFY(viewer->ActionTB->actions().contains(viewer->SalesheetAdd));
        QVERIFY(!window.snapinToolBar()->actions().contains(viewer->SalesheetAdd));
        QVERIFY(window.snapinToolBar()->actions().contains(viewer->SalesheetOptionsAction));

        struct Key {
            QAction* action;
            QKeySequence keys;
        };
        const Key keys[] = {{viewer->SalesheetAdd, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
                            {viewer->SalesheetDelete, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                            {viewer->SalesheetEdit, QKeySequence(Qt::CTRL | Qt::Key_Return)}};
        for (const Key& k : keys) {
            QSignalSpy triggered(k.action, &QAction::triggered);
            navigator->SearchVLE->setFocus();
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus && navigator->isAncestorOf(focus), focus ? focus->metaObject()->className() : "none");
            QTest::keySequence(focus, k.keys);
            QVERIFY2(triggered.size() == 1, qPrintable(k.action->text()));
        }
        window.releaseSnapins();
        QVERIFY(!navigator->actions().contains(viewer->SalesheetAdd));
    }
}

void TestSnapin::commandsAreListed()
{
    LinkedModule module;
    auto console = host::makeInterfaced<FakeConsole>();
    auto snapin = host::makeInterfaced<TSalesheetSnapin>(console.get());
    auto commands = snapin.query<host::ICommandProvider>();
    QVERIFY(commands);
    QVERIFY2(commands->Commands().contains(QStringLiteral("formula")), qPrintable(commands->Commands().join(u' ')));
}

void TestSnapin::runCommand_data()
{
    QTest::addColumn<QString>("connection"); // "closed", "unreachable", "no service"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errStart");

    QTest::newRow("formula runs once connected")
        << "closed" << "formula" << QStringList{QStringLiteral("{KOLICINA}*2"), QStringLiteral("--quantity"), QStringLiteral("3")}
        << 0 << "6\n" << "";
    QTest::newRow("formula with wrong arguments")
        << "closed" << "formula" << QStringList{} << 2 << "" << "Upotreba:";
    QTest::newRow("invalid formula is refused")
        << "closed" << "formula" << QStringList{QStringLiteral("2+")} << 1 << "" << _INVALID_FORMULA;
    QTest::newRow("unknown command") << "closed" << "nope" << QStringList{} << 2 << "" << "Nepoznata naredba";
    QTest::newRow("no security service")
        << "no service" << "formula" << QStringList{QStringLiteral("1")} << 1 << "" << NoSecurityText + u'\n';
    QTest::newRow("connection refused")
        << "unreachable" << "formula" << QStringList{QStringLiteral("1")} << 1 << "" << "Veza sa bazom";
}

void TestSnapin::runCommand()
{
    QFETCH(QString, connection);
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, errStart);

    TestDatabase database(QStringLiteral("sqlite"));
    QVERIFY2(database.isOpen(), qPrintable(database.error()));
    database.connection().disconnect();
    std::unique_ptr<db::Connection> unreachable = unreachableConnection();
    LinkedModule module;
    auto console = host::makeInterfaced<FakeConsole>();
    console->setConnection(connection == QLatin1String("unreachable") ? unreachable.get() : &database.connection());
    if (connection == QLatin1String("no service"))
        console->removeService(host::IID_ISecurityService);
    auto factory = host::makeInterfaced<TSalesheetSnapinFactory>();
    auto commands = factory->CreateSnapin(console.get()).query<host::ICommandProvider>();
    QVERIFY(commands);

    QString outText, errText;
    QTextStream outStream(&outText), errStream(&errText);
    QCOMPARE(commands->RunCommand(name, args, outStream, errStream), code);
    outStream.flush();
    errStream.flush();

    QCOMPARE(outText, out);
    QVERIFY2(errStart.isEmpty() ? errText.isEmpty() : errText.startsWith(errStart), qPrintable(errText));
    // A known command finds the data module connected whenever it could be.
    if (name == QLatin1String("formula") && connection == QLatin1String("closed")) {
        QCOMPARE(module.dm->connection(), &database.connection());
        QVERIFY(module.dm->connected());
    } else {
        QVERIFY(!module.dm->connected());
    }
}

void TestSnapin::realLibraryLoadsAndUnloadsInOrder()
{
    const QString path = QStringLiteral(VINDRA_PLUGIN_DIR "/libsalesheet.so");
    // With the schema, since showing the navigator fills the list.
    TestDatabase database(QStringLiteral("sqlite"), true);
    QVERIFY2(database.isOpen(), qPrintable(database.error()));
    QStringList log;
    auto console = host::makeInterfaced<RecordingConsole>(&log);
    console->setConnection(&database.connection());
    QPointer<QWidget> viewerFrame, navigatorFrame;
    int consoleHoldsAtDataModuleEnd = -1;

    QPluginLoader library(path);
    library.setLoadHints(QLibrary::LoadHints());
    host::IPlugin* plugin = nullptr;
    // A failed check leaves early: the module must still let go of the
    // console before the console goes.
    const auto unloadOnExit = qScopeGuard([&library, &plugin] {
        if (plugin)
            plugin->shutdown();
        if (library.isLoaded())
            library.unload();
    });
    // The metadata tells the contract of this build without loading the library.
    const QJsonObject root = library.metaData();
    QVERIFY(!library.isLoaded());
    QCOMPARE(root.value(QLatin1String("IID")).toString(), QLatin1String(host::PluginIid));
    const QJsonObject meta = root.value(QLatin1String("MetaData")).toObject();
    QCOMPARE(meta.value(QLatin1String("ContractVersion")).toInt(), host::ContractVersion);
    QCOMPARE(meta.value(QLatin1String("ContractCompatVersion")).toInt(), host::ContractCompatVersion);
    QCOMPARE(meta.value(QLatin1String("Name")).toString(), QStringLiteral("Zaključnice"));
    QVERIFY(!meta.value(QLatin1String("Version")).toString().isEmpty());
    QVERIFY(!meta.value(QLatin1String("Vendor")).toString().isEmpty());

    plugin = qobject_cast<host::IPlugin*>(library.instance());
    QVERIFY2(plugin, qPrintable(library.errorString()));
    // Loaded, not yet initialised: the module has built nothing to hand out.
    QCOMPARE(plugin->GetSnapinFactory(), nullptr);
    plugin->initialize();
    {
        auto factory = ComPtr<host::ISnapinFactory>::adopt(plugin->GetSnapinFactory());
        auto sameFactory = ComPtr<host::ISnapinFactory>::adopt(plugin->GetSnapinFactory());
        QVERIFY(factory);
        QCOMPARE(sameFactory.get(), factory.get());

        ComPtr<host::ISnapin> snapin = factory->CreateSnapin(console.get());
        QVERIFY(snapin);
        QCOMPARE(factory->CreateSnapin(console.get()).get(), snapin.get());
        QCOMPARE(snapin->GetName(), QStringLiteral("Zaključnice"));
        QCOMPARE(snapin->GetDescription(), QStringLiteral("Upravljanje zaključnicama"));
        QCOMPARE(snapin->GetSnapinType(), 2051);
        QCOMPARE(snapin->GetImage().size(), QSize(16, 16));
        QObject* dataSet = snapin->GetDataSet();
        QVERIFY(dataSet);
        QCOMPARE(dataSet->objectName(), QStringLiteral("SalesheetZQ"));

        QVERIFY(snapin.query<ISalesheet>());
        QCOMPARE(identity(snapin.query<ISalesheet>().get()), identity(snapin.get()));
        auto viewer = snapin.query<host::IViewer>();
        auto navigator = snapin.query<host::INavigable>();
        QVERIFY(viewer);
        QVERIFY(navigator);
        QVERIFY(identity(viewer.get()) != identity(snapin.get()));
        QVERIFY(identity(navigator.get()) != identity(snapin.get()));

        viewer->Load(snapin.get());
        QCOMPARE(console->connectCalls(), 1);
        viewer->Show();
        QVERIFY(console->activeGrid());
        viewer->Hide();
        QCOMPARE(console->activeGrid(), nullptr);
        navigator->ShowNavigator();
        viewerFrame = viewer->GetFrame();
        navigatorFrame = navigator->GetFrame();
        QVERIFY(viewerFrame);
        QVERIFY(navigatorFrame);
        QVERIFY(navigatorFrame->isVisible());

        auto commands = snapin.query<host::ICommandProvider>();
        QVERIFY(commands);
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(commands->RunCommand(QStringLiteral("formula"), {QStringLiteral("{KOLICINA}+1"), QStringLiteral("--quantity"), QStringLiteral("2")}, out, err), 0);
        QCOMPARE(outText, QStringLiteral("3\n"));

        connect(viewerFrame, &QObject::destroyed, this, [&log] { log << QStringLiteral("viewer frame destroyed"); });
        connect(navigatorFrame, &QObject::destroyed, this, [&log] { log << QStringLiteral("navigator frame destroyed"); });
        connect(dataSet, &QObject::destroyed, this, [&] {
            consoleHoldsAtDataModuleEnd = console->refCount();
            log << QStringLiteral("data set destroyed");
        });
    }
    // The host has let go of everything; the module still holds the factory,
    // the snap-in with its frames, and the console.
    QVERIFY(viewerFrame);
    QVERIFY(navigatorFrame);
    QVERIFY(console->refCount() > 1);
    log.clear();

    plugin->shutdown();
    plugin = nullptr;
    QVERIFY(!viewerFrame);
    QVERIFY(!navigatorFrame);
    // Every reference the module held to the console was given back before
    // the data module went, and the frames went first of all.
    QCOMPARE(consoleHoldsAtDataModuleEnd, 1);
    QCOMPARE(console->refCount(), 1);
    const QStringList expected{
        QStringLiteral("navigator frame destroyed"), QStringLiteral("console released, 4 left"), // the navigator's
        QStringLiteral("viewer frame destroyed"),    QStringLiteral("console released, 3 left"), // the viewer's
        QStringLiteral("console released, 2 left"),  // the snap-in's
        QStringLiteral("console released, 1 left"),  // GlobalConsole
        QStringLiteral("data set destroyed"),
    };
    QCOMPARE(log, expected);

    QVERIFY2(library.unload(), qPrintable(library.errorString()));
    // Gone from the process, not only forgotten by the loader.
    const QByteArray file = QFile::encodeName(path);
    QCOMPARE(dlopen(file.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

QTEST_MAIN(TestSnapin)
#include "tst_snapin.moc"
