#include "db/Query.h"
#include "host/GetDate.h"
#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "host/SerbianLocale.h"
#include "host/TActionList.h"
#include "host/TCustomDM.h"
#include "host/TCustomNavigator.h"
#include "host/TCustomSnapin.h"
#include "host/TCustomSnapinFactory.h"
#include "host/TCustomViewer.h"
#include "support/DateRecorder.h"
#include "support/FakeConsole.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QTableView>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QEventLoop>
#include <QAbstractEventDispatcher>

using host::ComPtr;

namespace {

// --- reference counting fixture -------------------------------------------------

inline const QUuid IID_IProbe{"{7E0B8A52-3C55-4B0F-9B8E-2B1D6C0A9F11}"};
inline const QUuid IID_IOther{"{1C6F0E2D-8A44-4E7B-A9D3-5F2E7B8C6D22}"};
inline const QUuid IID_IUnknownToAll{"{B3A1D7E4-0F55-4C2A-8E61-9D4B2C7A3E33}"};

class IProbe : public virtual host::IInterface {
public:
    static const QUuid& iid() { return IID_IProbe; }
    virtual QString name() const = 0;
};

class IOther : public virtual host::IInterface {
public:
    static const QUuid& iid() { return IID_IOther; }
    virtual int answer() const = 0;
};

// Logs its destruction, so that the order in which objects go is observable.
class Probe : public host::TInterfacedObject<IProbe, IOther> {
public:
    Probe(QString name, QStringList* log, ComPtr<IProbe> child = {})
        : m_name(std::move(name)), m_log(log), m_child(std::move(child)) {}
    ~Probe() override { *m_log << QStringLiteral("~") + m_name; }
    QString name() const override { return m_name; }
    int answer() const override { return 42; }

private:
    QString m_name;
    QStringList* m_log;
    ComPtr<IProbe> m_child;
};

// --- module fixture: factory -> snap-in -> viewer and navigator -> frames -------

QWidget* loggedFrame(const QString& name, QStringList* log)
{
    auto* frame = new QWidget;
    frame->setObjectName(name);
    QObject::connect(frame, &QObject::destroyed, [log, name] { *log << QStringLiteral("frame ") + name + QStringLiteral(" deleted"); });
    return frame;
}

class TestViewer : public host::TCustomViewer {
public:
    TestViewer(host::IConsole* console, QStringList* log) : TCustomViewer(console), m_log(log) {}
    ~TestViewer() override { *m_log << QStringLiteral("~viewer"); }
    int framesCreated = 0;
    QAction* action = nullptr;

protected:
    void InternalCreateFrame() override
    {
        ++framesCreated;
        m_frame = loggedFrame(QStringLiteral("viewer"), m_log);
        m_actionList = new host::TActionList(m_frame);
        action = m_actionList->addAction(new QAction(QStringLiteral("Dodaj"), m_frame));
        *m_log << QStringLiteral("viewer frame created");
    }
    void InternalDestroyFrame() override
    {
        *m_log << QStringLiteral("viewer InternalDestroyFrame");
        TCustomViewer::InternalDestroyFrame();
    }

private:
    QStringList* m_log;
};

class TestNavigator : public host::TCustomNavigator {
public:
    TestNavigator(host::IConsole* console, QStringList* log) : TCustomNavigator(console), m_log(log) {}
    ~TestNavigator() override { *m_log << QStringLiteral("~navigator"); }

protected:
    void InternalCreateFrame() override
    {
        m_frame = loggedFrame(QStringLiteral("navigator"), m_log);
        *m_log << QStringLiteral("navigator frame created");
    }
    void InternalDestroyFrame() override
    {
        *m_log << QStringLiteral("navigator InternalDestroyFrame");
        TCustomNavigator::InternalDestroyFrame();
    }

private:
    QStringList* m_log;
};

class TestSnapin : public host::TCustomSnapin {
public:
    TestSnapin(host::IConsole* console, QStringList* log) : TCustomSnapin(console), m_log(log)
    {
        m_name = QStringLiteral("Probe");
        m_description = QStringLiteral("Probni dodatak");
        m_snapinType = 77;
        m_viewer = ComPtr<host::IViewer>(new TestViewer(console, log));
        m_navigator = ComPtr<host::INavigable>(new TestNavigator(console, log));
    }
    ~TestSnapin() override
    {
        *m_log << QStringLiteral("~snapin");
        m_navigator.reset();
        m_viewer.reset();
    }
    bool QueryInterface(const QUuid& iid, void** out) override
    {
        if (iid == host::IID_IViewer)
            return m_viewer->QueryInterface(iid, out);
        if (iid == host::IID_INavigable)
            return m_navigator->QueryInterface(iid, out);
        return TCustomSnapin::QueryInterface(iid, out);
    }

private:
    QStringList* m_log;
    ComPtr<host::INavigable> m_navigator;
    ComPtr<host::IViewer> m_viewer;
};

class TestFactory : public host::TCustomSnapinFactory {
public:
    explicit TestFactory(QStringList* log) : m_log(log) {}
    ~TestFactory() override { *m_log << QStringLiteral("~factory"); }
    ComPtr<host::ISnapin> CreateSnapin(host::IConsole* console) override
    {
        if (!m_snapin)
            m_snapin = ComPtr<host::ISnapin>(new TestSnapin(console, m_log));
        return m_snapin;
    }

private:
    QStringList* m_log;
};

// Runs the event loop until it is about to wait for events: the moment the
// idle hook runs, however long the machine takes to get there.
void runUntilIdle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
}

// --- data module fixture ---------------------------------------------------------

class TestDM : public host::TCustomDM {
public:
    using TCustomDM::TCustomDM;
    std::function<void(TestDM&)> create;
    int validationsWhenBuilt = -1;

    void DataModuleCreate() override
    {
        TCustomDM::DataModuleCreate();
        validationsWhenBuilt = validator() ? int(validator()->validations().size()) : -1;
    }
    void CreateFieldValidations() override
    {
        if (create)
            create(*this);
    }
};

void createItemTable(db::Connection& c)
{
    c.execute(QStringLiteral("CREATE TABLE item (itemid %1, code VARCHAR(40), kind VARCHAR(5))").arg(c.dialect().idColumn()));
    c.execute(QStringLiteral("INSERT INTO item (code, kind) VALUES ('A1', 'x'), ('B1', 'y')"));
}

std::unique_ptr<db::Query> openItems(db::Connection& c)
{
    auto q = std::make_unique<db::Query>(&c);
    q->setTable(QStringLiteral("item"), QStringLiteral("itemid"));
    q->setSql(QStringLiteral("SELECT * FROM item ORDER BY itemid"));
    q->open();
    return q;
}

QVector<db::FieldDef> memFields()
{
    return {db::FieldDef{QStringLiteral("code"), db::FieldType::String, 20, QStringLiteral("Šifra")},
            db::FieldDef{QStringLiteral("amount"), db::FieldType::Integer, 0, QStringLiteral("Iznos")}};
}

} // namespace

class tst_Host : public QObject {
    Q_OBJECT

private slots:
    void comPtrCountsReferences();
    void comPtrOutParameters();
    void queryInterface_data();
    void queryInterface();
    void oneCountForAllInterfaces();
    void releaseOrderFollowsReferences();

    void snapinAnswersFromDerivedMembers();
    void moduleUnloadOrder();
    void frameCreatedOnceBeforeFirstShow();
    void frameDeletedByHostIsNotDeletedTwice();

    void actionUpdateHandlerDisables();
    void actionExecute_data();
    void actionExecute();
    void actionIdleHookUpdates();
    void actionListForgetsDeletedActions();

    void testZeroLength_data();
    void testZeroLength();
    void validator_data();
    void validator();
    void dataModuleCreateBuildsValidator();
    void commonBeforePostRefusesPost();
    void testUnique_data();
    void testUnique();
    void testUniqueRefuses_data();
    void testUniqueRefuses();
    void uniqueValidationOnPost_data();
    void uniqueValidationOnPost();

    void messageBoxes_data();
    void messageBoxes();
    void messageBoxRecorderRestoresPrevious();
    void realMessageBox();
    void datePickerHandler();
    void realDatePicker_data();
    void realDatePicker();
    void standardDialogsAreSerbian();
    void printDialogsAreSerbian();
    void hostTextsTakeOneArgument_data();
    void hostTextsTakeOneArgument();

    void fakeConsoleScript();
};

// --- reference counting ------------------------------------------------------------

void tst_Host::comPtrCountsReferences()
{
    QStringList log;
    auto* raw = new Probe(QStringLiteral("p"), &log);
    QCOMPARE(raw->refCount(), 0);
    {
        ComPtr<Probe> a(raw);
        QCOMPARE(raw->refCount(), 1);
        ComPtr<IProbe> b = a;
        QCOMPARE(raw->refCount(), 2);
        ComPtr<IProbe> c = std::move(b);
        QCOMPARE(raw->refCount(), 2);
        QVERIFY(!b);
        c = nullptr;
        QCOMPARE(raw->refCount(), 1);
        QVERIFY(log.isEmpty());
        ComPtr<Probe> d;
        d = a;
        d = d; // self-assignment keeps the count
        QCOMPARE(raw->refCount(), 2);
    }
    QCOMPARE(log, QStringList{QStringLiteral("~p")});
}

void tst_Host::comPtrOutParameters()
{
    QStringList log;
    ComPtr<Probe> owner = host::makeInterfaced<Probe>(QStringLiteral("p"), &log);
    QCOMPARE(owner->refCount(), 1);

    // adopt takes over a reference that is already counted.
    owner->AddRef();
    ComPtr<Probe> adopted = ComPtr<Probe>::adopt(owner.get());
    QCOMPARE(owner->refCount(), 2);

    // detach hands the reference out uncounted by the smart pointer.
    Probe* detached = adopted.detach();
    QVERIFY(!adopted);
    QCOMPARE(owner->refCount(), 2);
    detached->Release();
    QCOMPARE(owner->refCount(), 1);

    // put() receives an out parameter the callee has counted.
    const auto handOut = [&](host::IInterface** slot) {
        *slot = static_cast<host::IInterface*>(owner.get());
        (*slot)->AddRef();
    };
    ComPtr<host::IInterface> out;
    handOut(out.put());
    QCOMPARE(owner->refCount(), 2);
    handOut(out.put()); // the reference held before is released first
    QCOMPARE(owner->refCount(), 2);
    (void)out.put(); // releases what it held before handing out the slot
    QCOMPARE(owner->refCount(), 1);
    QVERIFY(!out);

    owner.reset();
    QCOMPARE(log, QStringList{QStringLiteral("~p")});
}

void tst_Host::queryInterface_data()
{
    QTest::addColumn<QUuid>("iid");
    QTest::addColumn<bool>("answered");
    QTest::newRow("IInterface") << host::IID_IInterface << true;
    QTest::newRow("first interface") << IID_IProbe << true;
    QTest::newRow("second interface") << IID_IOther << true;
    QTest::newRow("unknown interface") << IID_IUnknownToAll << false;
    QTest::newRow("null id") << QUuid() << false;
}

void tst_Host::queryInterface()
{
    QFETCH(QUuid, iid);
    QFETCH(bool, answered);
    QStringList log;
    ComPtr<Probe> p = host::makeInterfaced<Probe>(QStringLiteral("p"), &log);
    void* out = p.get(); // must be overwritten either way
    QCOMPARE(p->QueryInterface(iid, &out), answered);
    QCOMPARE(p->refCount(), answered ? 2 : 1);
    // The pointer is of the interface asked for.
    if (iid == host::IID_IInterface)
        QCOMPARE(static_cast<host::IInterface*>(out), static_cast<host::IInterface*>(p.get()));
    else if (iid == IID_IProbe)
        QCOMPARE(static_cast<IProbe*>(out)->name(), QStringLiteral("p"));
    else if (iid == IID_IOther)
        QCOMPARE(static_cast<IOther*>(out)->answer(), 42);
    else
        QCOMPARE(out, nullptr);
    if (answered)
        p->Release();
    QCOMPARE(p->refCount(), 1);
}

void tst_Host::oneCountForAllInterfaces()
{
    QStringList log;
    ComPtr<IProbe> probe = host::makeInterfaced<Probe>(QStringLiteral("p"), &log);
    ComPtr<IOther> other = probe.query<IOther>();
    QVERIFY(other);
    QCOMPARE(other->answer(), 42);
    // Counted through one interface, released through the other: one object.
    QCOMPARE(other->AddRef(), 3);
    QCOMPARE(probe->Release(), 2);
    // Both interfaces lead to the same IInterface.
    QCOMPARE(probe.query<host::IInterface>().get(), other.query<host::IInterface>().get());
    QVERIFY(!probe.query<host::ISnapin>());
    probe.reset();
    QVERIFY(log.isEmpty());
    other.reset();
    QCOMPARE(log, QStringList{QStringLiteral("~p")});
}

void tst_Host::releaseOrderFollowsReferences()
{
    QStringList log;
    ComPtr<IProbe> leaf = host::makeInterfaced<Probe>(QStringLiteral("leaf"), &log);
    ComPtr<IProbe> parent = host::makeInterfaced<Probe>(QStringLiteral("parent"), &log, leaf);
    leaf.reset();
    QVERIFY(log.isEmpty()); // the parent still holds the leaf
    parent.reset();
    // The parent's destructor runs first; its members go after its body.
    QCOMPARE(log, (QStringList{QStringLiteral("~parent"), QStringLiteral("~leaf")}));
}

// --- base classes ------------------------------------------------------------------

void tst_Host::snapinAnswersFromDerivedMembers()
{
    QStringList log;
    ComPtr<FakeConsole> console = host::makeInterfaced<FakeConsole>();
    ComPtr<host::ISnapin> snapin(new TestSnapin(console.get(), &log));
    QCOMPARE(snapin->GetName(), QStringLiteral("Probe"));
    QCOMPARE(snapin->GetDescription(), QStringLiteral("Probni dodatak"));
    QCOMPARE(snapin->GetSnapinType(), 77);
    QCOMPARE(snapin->GetDataSet(), nullptr);
    QVERIFY(snapin->GetImage().isNull());
    // The snap-in answers ISnapin itself and hands out its viewer and navigator.
    QCOMPARE(snapin.query<host::ISnapin>().get(), snapin.get());
    ComPtr<host::IViewer> viewer = snapin.query<host::IViewer>();
    QVERIFY(viewer);
    QVERIFY(dynamic_cast<TestViewer*>(viewer.get()));
    QVERIFY(dynamic_cast<TestNavigator*>(snapin.query<host::INavigable>().get()));
    QVERIFY(!snapin.query<host::IConsole>());
    QCOMPARE(static_cast<host::TCustomSnapin*>(snapin.get())->console(), console.get());
}

void tst_Host::moduleUnloadOrder()
{
    QStringList log;
    ComPtr<FakeConsole> console = host::makeInterfaced<FakeConsole>();
    ComPtr<host::ISnapinFactory> factory(new TestFactory(&log));

    ComPtr<host::ISnapin> snapin = factory->CreateSnapin(console.get());
    QCOMPARE(factory->CreateSnapin(console.get()).get(), snapin.get());

    // The host shows both frames in its window and keeps only guarded pointers.
    QWidget window;
    QPointer<QWidget> viewerFrame, navigatorFrame;
    {
        ComPtr<host::IViewer> viewer = snapin.query<host::IViewer>();
        ComPtr<host::INavigable> navigator = snapin.query<host::INavigable>();
        viewerFrame = viewer->GetFrame();
        navigatorFrame = navigator->GetFrame();
        viewerFrame->setParent(&window);
        navigatorFrame->setParent(&window);
        viewer->Show();
        navigator->ShowNavigator();
    }
    snapin.reset();
    log.clear();

    factory.reset(); // the module unloads
    QCOMPARE(log, (QStringList{QStringLiteral("~factory"), QStringLiteral("~snapin"),
                               QStringLiteral("navigator InternalDestroyFrame"), QStringLiteral("frame navigator deleted"),
                               QStringLiteral("~navigator"), QStringLiteral("viewer InternalDestroyFrame"),
                               QStringLiteral("frame viewer deleted"), QStringLiteral("~viewer")}));
    QVERIFY(viewerFrame.isNull());
    QVERIFY(navigatorFrame.isNull());
    QVERIFY(window.children().isEmpty());
    // Everything the module held of the console is given back.
    QCOMPARE(console->refCount(), 1);
}

void tst_Host::frameCreatedOnceBeforeFirstShow()
{
    QStringList log;
    ComPtr<FakeConsole> console = host::makeInterfaced<FakeConsole>();
    auto* raw = new TestViewer(console.get(), &log);
    ComPtr<host::IViewer> viewer(raw);
    QVERIFY(log.isEmpty());

    viewer->Hide(); // nothing to hide yet, and nothing created for it
    QCOMPARE(raw->framesCreated, 0);

    viewer->Show();
    QCOMPARE(raw->framesCreated, 1);
    QWidget* frame = viewer->GetFrame();
    QVERIFY(frame->isVisible());
    QCOMPARE(viewer->GetActionList()->actions(), QList<QAction*>{raw->action});

    viewer->Hide();
    QVERIFY(!frame->isVisible());
    viewer->Show();
    QCOMPARE(viewer->GetFrame(), frame);
    QCOMPARE(raw->framesCreated, 1);

    // A navigator asked for its frame first creates it then.
    ComPtr<host::INavigable> navigator(new TestNavigator(console.get(), &log));
    QWidget* navFrame = navigator->GetFrame();
    QVERIFY(navFrame);
    QVERIFY(!navFrame->isVisible());
    navigator->ShowNavigator();
    QVERIFY(navFrame->isVisible());
    navigator->HideNavigator();
    QVERIFY(!navFrame->isVisible());
    QCOMPARE(log.count(QStringLiteral("navigator frame created")), 1);
}

void tst_Host::frameDeletedByHostIsNotDeletedTwice()
{
    QStringList log;
    ComPtr<FakeConsole> console = host::makeInterfaced<FakeConsole>();
    ComPtr<host::IViewer> viewer(new TestViewer(console.get(), &log));
    {
        QWidget window;
        viewer->GetFrame()->setParent(&window);
        // The window goes with the frame still inside: a host fault.
    }
    QVERIFY(viewer->GetActionList() != nullptr); // a new frame, with its list
    log.clear();
    viewer.reset();
    QCOMPARE(log, (QStringList{QStringLiteral("viewer InternalDestroyFrame"), QStringLiteral("frame viewer deleted"),
                               QStringLiteral("~viewer")}));
}

// --- action list -------------------------------------------------------------------

void tst_Host::actionUpdateHandlerDisables()
{
    host::TActionList list;
    bool allowed = false;
    QAction* a = list.addAction(new QAction(QStringLiteral("Obriši")), [&](QAction* act) { act->setEnabled(allowed); });
    QCOMPARE(a->parent(), &list);
    QCOMPARE(list.findAction(QString()), a);
    QVERIFY(a->isEnabled());
    list.update();
    QVERIFY(!a->isEnabled());
    allowed = true;
    list.update();
    QVERIFY(a->isEnabled());
}

void tst_Host::actionExecute_data()
{
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<bool>("handlerEnables");
    QTest::addColumn<bool>("enabledBefore");
    QTest::addColumn<bool>("triggered");
    QTest::newRow("handler enables a disabled action") << true << true << false << true;
    QTest::newRow("handler disables an enabled action") << true << false << true << false;
    QTest::newRow("no handler, enabled") << false << false << true << true;
    QTest::newRow("no handler, disabled") << false << false << false << false;
}

void tst_Host::actionExecute()
{
    QFETCH(bool, withHandler);
    QFETCH(bool, handlerEnables);
    QFETCH(bool, enabledBefore);
    QFETCH(bool, triggered);
    host::TActionList list;
    auto* a = new QAction(QStringLiteral("Preuzmi"), &list);
    a->setEnabled(enabledBefore);
    host::TActionList::UpdateHandler handler;
    if (withHandler)
        handler = [&](QAction* act) { act->setEnabled(handlerEnables); };
    list.addAction(a, handler);
    int runs = 0;
    connect(a, &QAction::triggered, this, [&] { ++runs; });
    QCOMPARE(list.execute(a), triggered);
    QCOMPARE(runs, triggered ? 1 : 0);
}

void tst_Host::actionIdleHookUpdates()
{
    host::TActionList list;
    int state = 0;
    int runs = 0;
    QAction* a = list.addAction(new QAction(QStringLiteral("Zatvori")), [&](QAction* act) {
        ++runs;
        act->setEnabled(state == 1);
    });
    runUntilIdle();
    QVERIFY(runs > 0);
    QVERIFY(!a->isEnabled());
    state = 1;
    runUntilIdle();
    QVERIFY(a->isEnabled());
}

void tst_Host::actionListForgetsDeletedActions()
{
    host::TActionList list;
    int runs = 0;
    auto* keep = list.addAction(new QAction(QStringLiteral("a")), [&](QAction*) { ++runs; });
    auto* gone = list.addAction(new QAction(QStringLiteral("b")), [&](QAction*) { ++runs; });
    delete gone;
    QCOMPARE(list.actions(), QList<QAction*>{keep});
    list.update();
    QCOMPARE(runs, 1);
}

// --- validation ----------------------------------------------------------------------

void tst_Host::testZeroLength_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("holdsValue");
    QTest::newRow("null text") << "code" << QVariant() << false;
    QTest::newRow("empty text") << "code" << QVariant(QString()) << false;
    QTest::newRow("text") << "code" << QVariant(QStringLiteral("ZK-1")) << true;
    QTest::newRow("blank text") << "code" << QVariant(QStringLiteral(" ")) << true;
    QTest::newRow("null number") << "amount" << QVariant() << false;
    QTest::newRow("zero") << "amount" << QVariant(0) << true;
}

void tst_Host::testZeroLength()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, holdsValue);
    db::MemDataSet ds(memFields());
    ds.append();
    ds.field(field).setValue(value);
    QCOMPARE(host::TCustomDM::TestZeroLength(ds.field(field)), holdsValue);
}

void tst_Host::validator_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("error");
    const QString req = host::_CMN_FIELD_REQUIRED_ERR.arg(QStringLiteral("Šifra"));
    const QString inv = host::_CMN_FIELD_INVALIDE_ERR.arg(QStringLiteral("Šifra"));
    // The code's test accepts codes beginning with "ZK"; the amount is required.
    QTest::newRow("all valid") << "ZK-1" << true << QVariant(1) << QString();
    QTest::newRow("required and empty: required message") << "" << true << QVariant(1) << req;
    QTest::newRow("not required and empty: invalid message") << "" << false << QVariant(1) << inv;
    QTest::newRow("filled but invalid: invalid message") << "X-1" << true << QVariant(1) << inv;
    QTest::newRow("two failures: the first entry's message") << "X-1" << true << QVariant() << inv;
    QTest::newRow("entry without a message placeholder") << "ZK-1" << true << QVariant() << "Iznos je obavezan.";
}

void tst_Host::validator()
{
    QFETCH(QString, code);
    QFETCH(bool, required);
    QFETCH(QVariant, amount);
    QFETCH(QString, error);
    db::MemDataSet ds(memFields());
    db::MemDataSet other(memFields());
    ds.append();
    ds.field(QStringLiteral("code")).setValue(code);
    ds.field(QStringLiteral("amount")).setValue(amount);
    other.append();
    int otherTests = 0;
    const host::TValidator v({
        // An entry of another dataset is never run for this one.
        host::FieldValidation(&other.field(QStringLiteral("code")), true,
                              [&](const db::Field&) { ++otherTests; return false; }, QStringLiteral("other"), QStringLiteral("other")),
        host::FieldValidation(&ds.field(QStringLiteral("code")), required,
                              [](const db::Field& f) { return f.asString().startsWith(QLatin1String("ZK")); },
                              host::_CMN_FIELD_REQUIRED_ERR, host::_CMN_FIELD_INVALIDE_ERR),
        host::FieldValidation(&ds.field(QStringLiteral("amount")), true, &host::TCustomDM::TestZeroLength,
                              QStringLiteral("Iznos je obavezan."), QStringLiteral("Iznos nije ispravan.")),
    });
    QString raised;
    try {
        v.validate(ds);
    } catch (const db::Error& e) {
        raised = e.message();
    }
    QCOMPARE(raised, error);
    QCOMPARE(otherTests, 0);
}

void tst_Host::dataModuleCreateBuildsValidator()
{
    db::MemDataSet ds(memFields());
    TestDM dm;
    dm.create = [&](TestDM& m) {
        m.FieldValidations = {host::FieldValidation(&ds.field(QStringLiteral("code")), true, &host::TCustomDM::TestZeroLength,
                                                    host::_CMN_FIELD_REQUIRED_ERR, host::_CMN_FIELD_INVALIDE_ERR)};
    };
    QCOMPARE(dm.validator(), nullptr);
    QVERIFY(!dm.connected());
    dm.DataModuleCreate();
    QCOMPARE(dm.validationsWhenBuilt, 1);
}

void tst_Host::commonBeforePostRefusesPost()
{
    db::MemDataSet ds(memFields());
    TestDM dm;
    dm.create = [&](TestDM& m) {
        m.FieldValidations = {host::FieldValidation(&ds.field(QStringLiteral("code")), true, &host::TCustomDM::TestZeroLength,
                                                    host::_CMN_FIELD_REQUIRED_ERR, host::_CMN_FIELD_INVALIDE_ERR)};
    };
    dm.DataModuleCreate();
    ds.beforePost = [&](db::DataSet& d) { dm.CommonBeforePost(d); };
    ds.beforeDelete = [&](db::DataSet& d) { dm.CommonBeforeDelete(d); };

    ds.append();
    ds.field(QStringLiteral("amount")).setValue(5);
    QVERIFY_THROWS_EXCEPTION(db::Error, ds.post());
    QCOMPARE(ds.state(), db::DataSet::State::Insert);
    QCOMPARE(ds.field(QStringLiteral("amount")).asInteger(), 5);

    ds.field(QStringLiteral("code")).setValue(QStringLiteral("ZK-1"));
    ds.post();
    QCOMPARE(ds.state(), db::DataSet::State::Browse);
    QCOMPARE(ds.recordCount(), 1);
    ds.remove();
    QCOMPARE(ds.recordCount(), 0);
}

void tst_Host::testUnique_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("editCode"); // row to edit, empty: a new row
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("unique");
    struct Case {
        const char* name;
        const char* edit;
        QVariant value;
        const char* extra;
        bool unique;
    };
    const Case cases[] = {
        {"new row, value held by a row", "", QStringLiteral("A1"), "", false},
        {"new row, free value", "", QStringLiteral("C1"), "", true},
        {"own row, own value", "A1", QStringLiteral("A1"), "", true},
        {"own row, value of another row", "B1", QStringLiteral("A1"), "", false},
        {"own row, free value", "B1", QStringLiteral("C1"), "", true},
        {"extra condition leaves out the holder", "", QStringLiteral("A1"), "kind = 'y'", true},
        {"extra condition keeps the holder", "", QStringLiteral("A1"), "kind = 'x'", false},
        {"null value", "", QVariant(), "", true},
        {"value is bound, not written into the statement", "", QStringLiteral("' OR '1'='1"), "", true},
    };
    for (const QString& backend : TestDatabase::backends())
        for (const Case& c : cases)
            QTest::addRow("%s: %s", qPrintable(backend), c.name)
                << backend << QString::fromUtf8(c.edit) << c.value << QString::fromUtf8(c.extra) << c.unique;
}

void tst_Host::testUnique()
{
    QFETCH(QString, backend);
    QFETCH(QString, editCode);
    QFETCH(QVariant, value);
    QFETCH(QString, extra);
    QFETCH(bool, unique);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    createItemTable(tdb.connection());
    auto q = openItems(tdb.connection());
    if (editCode.isEmpty()) {
        q->append();
    } else {
        QVERIFY(q->locate(QStringLiteral("code"), editCode));
        q->edit();
    }
    q->field(QStringLiteral("code")).setValue(value);
    QCOMPARE(host::TCustomDM::TestUnique(q->field(QStringLiteral("code")), QStringLiteral("item"), QStringLiteral("code"),
                                         QStringLiteral("itemid"), extra, 0),
             unique);
}

void tst_Host::testUniqueRefuses_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("flag");
    for (const QString& b : TestDatabase::backends()) {
        const QByteArray p = b.toUtf8();
        QTest::addRow("%s: table with a statement", p.data()) << b << "item; DROP TABLE item" << "code" << "itemid" << 0;
        QTest::addRow("%s: quoted column", p.data()) << b << "item" << "`code`" << "itemid" << 0;
        QTest::addRow("%s: key starting with a digit", p.data()) << b << "item" << "code" << "1itemid" << 0;
        QTest::addRow("%s: key not in the dataset", p.data()) << b << "item" << "code" << "salesheetid" << 0;
        QTest::addRow("%s: unknown flag", p.data()) << b << "item" << "code" << "itemid" << 1;
    }
}

void tst_Host::testUniqueRefuses()
{
    QFETCH(QString, backend);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, key);
    QFETCH(int, flag);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    createItemTable(tdb.connection());
    auto q = openItems(tdb.connection());
    QVERIFY_THROWS_EXCEPTION(db::Error, host::TCustomDM::TestUnique(q->field(QStringLiteral("code")), table, column, key, QString(), flag));
    // Nothing ran that could have changed the table.
    QCOMPARE(tdb.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM item")).toInt(), 2);

    // A field of a dataset without a connection cannot be checked.
    db::MemDataSet mem(memFields());
    mem.append();
    QVERIFY_THROWS_EXCEPTION(db::Error, host::TCustomDM::TestUnique(mem.field(QStringLiteral("code")), QStringLiteral("item"),
                                                                    QStringLiteral("code"), QStringLiteral("itemid"), QString(), 0));
}

void tst_Host::uniqueValidationOnPost_data()
{
    TestDatabase::addBackends();
}

void tst_Host::uniqueValidationOnPost()
{
    QFETCH(QString, backend);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    createItemTable(tdb.connection());
    auto q = openItems(tdb.connection());
    q->field(QStringLiteral("code")).def().label = QStringLiteral("Šifra");
    TestDM dm;
    dm.SetZConnection(&tdb.connection());
    QVERIFY(dm.connected());
    dm.create = [&](TestDM& m) {
        db::Field* code = &q->field(QStringLiteral("code"));
        m.FieldValidations = {
            host::FieldValidation(code, true, &host::TCustomDM::TestZeroLength, host::_CMN_FIELD_REQUIRED_ERR,
                                  host::_CMN_FIELD_INVALIDE_ERR),
            host::FieldValidation(code, true, [](const db::Field& f) {
                return host::TCustomDM::TestUnique(f, QStringLiteral("item"), QStringLiteral("code"), QStringLiteral("itemid"), QString(), 0);
            }, host::_CMN_FIELD_REQUIRED_ERR, host::_CMN_FIELD_INVALIDE_ERR),
        };
    };
    dm.DataModuleCreate();
    q->beforePost = [&](db::DataSet& d) { dm.CommonBeforePost(d); };

    q->append();
    q->field(QStringLiteral("code")).setValue(QStringLiteral("B1"));
    try {
        q->post();
        QFAIL("a second row with the same code was posted");
    } catch (const db::Error& e) {
        QCOMPARE(e.message(), host::_CMN_FIELD_INVALIDE_ERR.arg(QStringLiteral("Šifra")));
    }
    QCOMPARE(q->state(), db::DataSet::State::Insert);
    QCOMPARE(tdb.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM item")).toInt(), 2);
    q->cancel();

    // The row's own value does not count against it.
    QVERIFY(q->locate(QStringLiteral("code"), QStringLiteral("A1")));
    q->edit();
    q->field(QStringLiteral("kind")).setValue(QStringLiteral("z"));
    q->post();
    QCOMPARE(tdb.connection().scalar(QStringLiteral("SELECT kind FROM item WHERE code = 'A1'")).toString(), QStringLiteral("z"));
}

// --- message boxes and the date picker ---------------------------------------------

void tst_Host::messageBoxes_data()
{
    QTest::addColumn<int>("call"); // 0 error, 1 info, 2 confirmation
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("result");
    const int ok = QMessageBox::Ok, okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    QTest::newRow("error, one OK button") << 0 << ok << int(host::MessageKind::Error) << ok << true;
    QTest::newRow("info, one OK button") << 1 << ok << int(host::MessageKind::Information) << ok << true;
    QTest::newRow("confirmation answered OK") << 2 << ok << int(host::MessageKind::Confirmation) << okCancel << true;
    QTest::newRow("confirmation answered Cancel") << 2 << int(QMessageBox::Cancel) << int(host::MessageKind::Confirmation)
                                                  << okCancel << false;
    QTest::newRow("confirmation not answered is cancelled") << 2 << int(QMessageBox::NoButton)
                                                            << int(host::MessageKind::Confirmation) << okCancel << false;
}

void tst_Host::messageBoxes()
{
    QFETCH(int, call);
    QFETCH(int, answer);
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(bool, result);
    MessageBoxRecorder boxes;
    if (answer != QMessageBox::NoButton)
        boxes.answer(QMessageBox::StandardButton(answer));
    const QString text = QStringLiteral("Da li ste sigurni?");
    bool got = true;
    switch (call) {
    case 0: host::ShowError(text); break;
    case 1: host::ShowInfo(text); break;
    default: got = host::ShowConfirmation(text); break;
    }
    QCOMPARE(got, result);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(int(boxes.shown().first().kind), kind);
    QCOMPARE(boxes.texts(), QStringList{text});
    QCOMPARE(int(boxes.shown().first().buttons), buttons);
}

void tst_Host::messageBoxRecorderRestoresPrevious()
{
    {
        MessageBoxRecorder outer;
        {
            MessageBoxRecorder inner;
            host::ShowError(QStringLiteral("unutra"));
            QCOMPARE(inner.texts(), QStringList{QStringLiteral("unutra")});
        }
        host::ShowError(QStringLiteral("spolja"));
        QCOMPARE(outer.texts(), QStringList{QStringLiteral("spolja")});
    }
    // Back to the real boxes: no handler left behind.
    QVERIFY(!host::SetMessageBoxHandler({}));
    {
        DateRecorder dates;
    }
    QVERIFY(!host::SetGetDateHandler({}));
}

void tst_Host::realMessageBox()
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        icon = box->icon();
        text = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(!host::ShowConfirmation(QStringLiteral("Da li ste sigurni?")));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(text, QStringLiteral("Da li ste sigurni?"));
}

void tst_Host::datePickerHandler()
{
    DateRecorder dates;
    dates.choose(QDate(2024, 3, 1));
    dates.cancel();
    QDate d(2024, 2, 29);
    QVERIFY(host::GetDate(d));
    QCOMPARE(d, QDate(2024, 3, 1));
    QVERIFY(!host::GetDate(d));
    QCOMPARE(d, QDate(2024, 3, 1));
    QCOMPARE(dates.opened(), (QVector<QDate>{QDate(2024, 2, 29), QDate(2024, 3, 1)}));
}

void tst_Host::realDatePicker_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("a day chosen") << true << QDate(2023, 12, 24);
    QTest::newRow("cancelled") << false << QDate(2023, 12, 31);
}

void tst_Host::realDatePicker()
{
    QFETCH(bool, accept);
    QFETCH(QDate, expected);
    QDate openedOn;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        openedOn = calendar->selectedDate();
        calendar->setSelectedDate(QDate(2023, 12, 24));
        accept ? dialog->accept() : dialog->reject();
    });
    QDate d(2023, 12, 31);
    QCOMPARE(host::GetDate(d), accept);
    QCOMPARE(openedOn, QDate(2023, 12, 31));
    QCOMPARE(d, expected);
}

namespace {

// Sits in front of the Serbian translator and notes every text the toolkit
// looks up, so that a text the dialogs show without a Serbian one is found.
class LookupRecorder : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (context && sourceText)
            seen.insert({QByteArray(context), QByteArray(sourceText)});
        return {};
    }
    mutable QSet<QPair<QByteArray, QByteArray>> seen;
};

} // namespace

void tst_Host::printDialogsAreSerbian()
{
    const QLocale before;
    host::UseSerbian();
    LookupRecorder recorder;
    QCoreApplication::installTranslator(&recorder);
    {
        QPrinter printer;
        QPrintDialog print(&printer);
        print.show();
        QPrintPreviewDialog preview(&printer);
        preview.show();
        QPageSetupDialog setup(&printer);
        setup.show();
        QCoreApplication::processEvents();
    }
    QCoreApplication::removeTranslator(&recorder);
    QLocale::setDefault(before);

    // Paper names (A4, Letter) are names, not words; counts like "4 (2x2)" hold no word.
    static const QSet<QByteArray> dialogContexts{"QPrintDialog", "QPrintPreviewDialog", "QPrintSettingsOutput",
                                                 "QPrintWidget", "QPageSetupWidget", "QPlatformTheme", "QTabBar"};
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2}"));
    QStringList untranslated;
    for (const auto& [context, source] : std::as_const(recorder.seen)) {
        if (!dialogContexts.contains(context) || !QString::fromUtf8(source).contains(word))
            continue;
        if (host::SerbianQtText(context.constData(), source.constData()).isEmpty())
            untranslated << QString::fromUtf8(context + " | " + source);
    }
    untranslated.sort();
    QVERIFY2(recorder.seen.size() > 50, "the dialogs looked up no texts");
    QCOMPARE(untranslated, QStringList{});
}

void tst_Host::hostTextsTakeOneArgument_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("_CMN_NO_MODULE") << host::_CMN_NO_MODULE;
    QTest::newRow("_CMN_FIELD_REQUIRED_ERR") << host::_CMN_FIELD_REQUIRED_ERR;
    QTest::newRow("_CMN_FIELD_INVALIDE_ERR") << host::_CMN_FIELD_INVALIDE_ERR;
}

void tst_Host::hostTextsTakeOneArgument()
{
    QFETCH(QString, text);
    const QString filled = text.arg(host::_CMN_MOD_PARTNER_NAME);
    QVERIFY(filled.contains(host::_CMN_MOD_PARTNER_NAME));
    QVERIFY(!filled.contains(QLatin1Char('%')));
}

// --- fake console ------------------------------------------------------------------------

void tst_Host::fakeConsoleScript()
{
    ComPtr<FakeConsole> fake = host::makeInterfaced<FakeConsole>();
    ComPtr<host::IConsole> console = fake;
    fake->removeService(host::IID_IProductService);
    fake->pickPartner({QStringLiteral("Staklo d.o.o."), 7});
    fake->cancelPartner();
    fake->setPrivilege(QStringLiteral("SH"), QStringLiteral("take"), true);

    ComPtr<host::IProductService> products;
    QVERIFY(!console->GetService(products));
    QVERIFY(!products);
    ComPtr<host::IPartnerService> partners;
    QVERIFY(console->GetService(partners));
    host::TPartnerDesc p;
    QVERIFY(partners->SelectPartner(p));
    QCOMPARE(p.PartnerID, 7);
    p = {};
    QVERIFY(!partners->SelectPartner(p)); // cancelled
    QVERIFY(!partners->SelectPartner(p)); // nothing scripted
    QCOMPARE(p.PartnerID, 0);
    QCOMPARE(fake->partnerPicks(), 3);

    ComPtr<host::ISecurityService> security;
    QVERIFY(console->GetService(security));
    QVERIFY(security->HasPrivilege(QStringLiteral("SH"), QStringLiteral("take")));
    QVERIFY(!security->HasPrivilege(QStringLiteral("SH"), QStringLiteral("close")));
    QCOMPARE(fake->privilegeCalls().size(), 2);
    host::TUserDesc u;
    QVERIFY(!security->GetCurrentUser(u, 0));
    fake->signIn({3, QStringLiteral("Ana"), QStringLiteral("Perić")});
    QVERIFY(security->GetCurrentUser(u, 0));
    QCOMPARE(u.LastName, QStringLiteral("Perić"));

    QCOMPARE(fake->serviceRequests(host::IID_IProductService), 1);
    QCOMPARE(fake->serviceRequests(host::IID_ISecurityService), 1);
    QCOMPARE(fake->totalServiceRequests(), 3);
    console->SetActiveGrid(nullptr);
    QCOMPARE(fake->setActiveGridCalls(), 1);

    // The services hold the console: it goes with the last reference.
    security.reset();
    partners.reset();
    console.reset();
    QCOMPARE(fake->refCount(), 1);
}

// Every standard button and the date picker speak Serbian once the
// application has chosen it, as the window does at start.
void tst_Host::standardDialogsAreSerbian()
{
    const QLocale before;
    host::UseSerbian();
    QStringList buttons;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (const QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->button(QMessageBox::Discard)->click();
    });
    QCOMPARE(host::ShowMessage(QStringLiteral("Sačuvati izmene?"), host::MessageKind::Confirmation,
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel | QMessageBox::Yes
                                   | QMessageBox::No | QMessageBox::Ok),
             QMessageBox::Discard);
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"&Da", "&Ne", "Odbaci", "Otkaži", "Sačuvaj", "U redu"}));

    QString month, firstDay;
    QStringList pickerButtons;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        calendar->setFirstDayOfWeek(Qt::Monday);
        const auto* monthButton = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(monthButton);
        month = monthButton->text();
        const auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        // Column 0 holds the week numbers, row 0 the names of the days.
        firstDay = days->model()->index(0, 1).data().toString();
        for (const QPushButton* b : dialog->findChildren<QPushButton*>())
            pickerButtons << b->text();
        dialog->accept();
    });
    QDate d(2024, 12, 18);
    QVERIFY(host::GetDate(d));
    QLocale::setDefault(before);
    QCOMPARE(month, QStringLiteral("decembar"));
    QCOMPARE(firstDay, QStringLiteral("pon"));
    pickerButtons.sort();
    QCOMPARE(pickerButtons, (QStringList{"Otkaži", "U redu"}));
}

QTEST_MAIN(tst_Host)
#include "tst_host.moc"
