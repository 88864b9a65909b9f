#include "data/CuttingStore.h"
#include "data/SalesheetDMUnit.h"
#include "resources/SalesheetResourceString.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"
#include "support/WhenModal.h"
#include "ui/CuttingPlanDialog.h"
#include "ui/SalesheetColorPresetUnit.h"
#include "ui/SalesheetConstraintUnit.h"
#include "ui/SalesheetDetailUnit.h"
#include "ui/SalesheetOptionsUnit.h"
#include "ui/SalesheetViewerUnit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

// What was on screen each time a modal dialog opened: its class, how many
// constraints the data module held, and the sheet the list stood on ("(new)"
// for one being added).
struct Opened {
    QString dialog;
    int constraints;
    QString sheet;
    bool operator==(const Opened&) const = default;
};

// Watches for modal dialogs while it lives, notes each and closes it at once,
// so that an action that opens one returns to the test.
class ModalWatcher {
public:
    ModalWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            const db::Query& q = *SalesheetDM->SalesheetZQ;
            QString sheet;
            if (q.state() == db::DataSet::State::Insert)
                sheet = QStringLiteral("(new)");
            else if (q.isActive() && !q.isEmpty())
                sheet = SalesheetDM->SalesheetZQdocname->asString();
            opened.append({QString::fromLatin1(dialog->metaObject()->className()), int(ItemConstraints.size()), sheet});
            dialog->done(QDialog::Rejected);
        });
        m_timer.start(5);
    }

    QVector<Opened> opened;

private:
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

bool showActive(QWidget* w)
{
    w->resize(760, 300);
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// Two products with a constraint, so that a loaded list shows.
void addConstraints(ModuleFixture& f)
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid, width, height, area) VALUES (10, 30, 30, 0.2)"));
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid, width) VALUES (11, 50)"));
}

void openList()
{
    db::Query& q = *SalesheetDM->SalesheetZQ;
    q.setConnection(SalesheetDM->connection());
    q.setSortedFields(QStringLiteral("salesheetid"));
    q.open();
}

int sheetCount(ModuleFixture& f)
{
    return f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheet")).toInt();
}

QString detail()
{
    return QString::fromLatin1(TSalesheetDetailForm::staticMetaObject.className());
}

} // namespace

Q_DECLARE_METATYPE(Opened)

class TestViewer : public QObject {
    Q_OBJECT

private slots:
    void columnsActionsToolBarAndMenu();
    void gridShowsTheSheets_data();
    void gridShowsTheSheets();
    void doubleClick_data();
    void doubleClick();
    void editAndDeleteOnClosedOrEmptyList_data();
    void editAndDeleteOnClosedOrEmptyList();
    void addOnClosedListOpensAppendsAndEdits_data();
    void addOnClosedListOpensAppendsAndEdits();
    void editKeepsOptionsOnlyWhileTheFormIsOpen_data();
    void editKeepsOptionsOnlyWhileTheFormIsOpen();
    void deleteSheet_data();
    void deleteSheet();
    void dialogs_data();
    void dialogs();
    void cuttingPlanOfSelectedSheets_data() { TestDatabase::addBackends(); }
    void cuttingPlanOfSelectedSheets();
};

void TestViewer::columnsActionsToolBarAndMenu()
{
    TSalesheetDM dm;
    SalesheetDM = &dm;
    const auto reset = qScopeGuard([] { SalesheetDM = nullptr; });
    TSalesheetViewerForm v;

    QCOMPARE(v.DBG->dataSource(), dm.SalesheetDS);
    QVERIFY(v.DBG->isReadOnly());
    QStringList fields, titles;
    QList<int> widths;
    for (int c = 0; c < v.DBG->columnCount(); ++c) {
        fields << v.DBG->column(c).fieldName;
        widths << v.DBG->column(c).width;
        titles << v.DBG->model()->headerData(c, Qt::Horizontal).toString();
    }
    QCOMPARE(fields, (QStringList{"documentdate", "docname", "responsibleperson", "status", "closedbyperson", "partnername",
                                  "advpayment", "comment"}));
    QCOMPARE(widths, (QList<int>{-1, 80, 80, 80, 80, 80, 80, 120}));
    QCOMPARE(titles, (QStringList{"Datum", "Ime", "Izdao", "Status", "Preuzeo", "Partner", "Avans", "Komentar"}));

    struct Expected {
        QAction* action;
        const char* name;
        const char* caption;
        int image;
        QList<QKeySequence> shortcuts;
    };
    const Expected expected[] = {
        {v.SalesheetAdd, "SalesheetAdd", "Dodaj", 0, {QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {v.SalesheetEdit, "SalesheetEdit", "Uredi", 1,
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}},
        {v.SalesheetDelete, "SalesheetDelete", "Izbriši", 2, {QKeySequence(Qt::CTRL | Qt::Key_Delete)}},
        {v.SalesheetConstraints, "SalesheetConstraints", "Promeni ograničenja", 5, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {v.SalesheetOptionsAction, "SalesheetOptionsAction", "Opcije", 6, {}},
        {v.SalesheetColorsAction, "SalesheetColorsAction", "Boje...", 4, {}},
    };
    QCOMPARE(v.ImageList.size(), 7);
    QList<QAction*> listed{v.ColumnsVisibility};
    for (const Expected& e : expected) {
        QCOMPARE(e.action->objectName(), QString::fromLatin1(e.name));
        QCOMPARE(e.action->text(), QString::fromUtf8(e.caption));
        QCOMPARE(e.action->icon().cacheKey(), v.ImageList[e.image].cacheKey());
        QCOMPARE(e.action->shortcuts(), e.shortcuts);
        listed << e.action;
    }
    listed << v.SalesheetErrandsAction << v.SalesheetExportAction << v.SalesheetCuttingAction;
    QCOMPARE(v.SalesheetErrandsAction->text(), QStringLiteral("Radni nalozi..."));
    QCOMPARE(v.SalesheetExportAction->text(), QStringLiteral("Izvoz u CSV..."));
    QCOMPARE(v.SalesheetCuttingAction->text(), QStringLiteral("Plan sečenja..."));
    QCOMPARE(v.ActionList->actions(), listed);

    QList<QAction*> bar = v.ActionTB->actions();
    QCOMPARE(bar.size(), 5);
    QCOMPARE(bar[0], v.SalesheetAdd);
    QCOMPARE(bar[1], v.SalesheetEdit);
    QCOMPARE(bar[2], v.SalesheetDelete);
    QCOMPARE(v.ActionTB->widgetForAction(bar[3])->width(), 8);
    QCOMPARE(bar[4], v.SalesheetConstraints);

    const QList<QAction*> menu = v.PopupMenu->actions();
    QCOMPARE(menu.size(), 9);
    QCOMPARE(menu[0], v.SalesheetAdd);
    QCOMPARE(menu[1], v.SalesheetEdit);
    QCOMPARE(menu[2], v.SalesheetDelete);
    QVERIFY(menu[3]->isSeparator());
    QCOMPARE(menu[4], v.SalesheetConstraints);
    QVERIFY(menu[5]->isSeparator());
    QCOMPARE(menu[6], v.SalesheetCuttingAction);
    QVERIFY(menu[7]->isSeparator());
    QCOMPARE(menu[8], v.ColumnsVisibility);
}

void TestViewer::gridShowsTheSheets_data()
{
    TestDatabase::addBackends();
}

void TestViewer::gridShowsTheSheets()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1), QStringLiteral("0"));
    f.addSheet(QStringLiteral("2/24"), QDate(2024, 3, 2), QStringLiteral("1"));
    f.addSheet(QStringLiteral("3/24"), QDate(2024, 3, 3), QStringLiteral("2"));
    f.connection().exec(QStringLiteral("UPDATE salesheet SET advpayment = 12.5, closedby = 1 WHERE docname = '2/24'"));
    TSalesheetViewerForm v;
    openList();
    const QAbstractItemModel* m = v.DBG->model();
    auto cells = [m](int row) {
        QStringList texts;
        for (int c = 0; c < m->columnCount(); ++c)
            texts << m->index(row, c).data().toString();
        return texts;
    };
    const QString advance = QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("50");
    QCOMPARE(cells(0), (QStringList{"01.03.2024", "1/24", "Mira Jovanović", "Otvoren", "", "Staklorez d.o.o.", "", ""}));
    QCOMPARE(cells(1), (QStringList{"02.03.2024", "2/24", "Mira Jovanović", "Aktivan", "Mira Jovanović", "Staklorez d.o.o.",
                                    advance, ""}));
    QCOMPARE(cells(2)[3], QStringLiteral("Zatvoren"));

    // Shown wide, every column keeps its width: the comment is 120 pixels.
    v.resize(1400, 300);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QCOMPARE(v.DBG->horizontalHeader()->sectionSize(v.DBG->columnOf(QStringLiteral("comment"))), 120);
    QCOMPARE(v.DBG->horizontalHeader()->sectionSize(v.DBG->columnOf(QStringLiteral("docname"))), 80);

    // The current sheet is marked across the whole row, wherever it moved from.
    SalesheetDM->SalesheetZQ->setRecNo(2);
    const QModelIndexList marked = v.DBG->selectionModel()->selectedIndexes();
    QCOMPARE(marked.size(), m->columnCount());
    for (const QModelIndex& index : marked)
        QCOMPARE(index.row(), 2);
}

void TestViewer::doubleClick_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVector<Opened>>("opened");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray backendName = backend.toUtf8();
        const char* b = backendName.constData();
        QTest::addRow("%s: title row runs only the base handler", b) << backend << "title" << QVector<Opened>{};
        QTest::addRow("%s: data row edits that sheet", b)
            << backend << "row 2" << QVector<Opened>{{detail(), 2, "2/24"}};
        QTest::addRow("%s: below the last row edits the current sheet", b)
            << backend << "below" << QVector<Opened>{{detail(), 2, "1/24"}};
    }
}

void TestViewer::doubleClick()
{
    QFETCH(QString, backend);
    QFETCH(QString, where);
    QFETCH(QVector<Opened>, opened);
    ModuleFixture f(backend);
    addConstraints(f);
    f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1));
    f.addSheet(QStringLiteral("2/24"), QDate(2024, 3, 2));
    MessageBoxRecorder boxes;
    TSalesheetViewerForm v;
    openList();
    QVERIFY(showActive(&v));
    ModalWatcher watcher;
    if (where == QLatin1String("title")) {
        QHeaderView* header = v.DBG->horizontalHeader();
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    } else if (where == QLatin1String("row 2")) {
        QTest::mouseDClick(v.DBG->viewport(), Qt::LeftButton, {}, v.DBG->visualRect(v.DBG->model()->index(1, 1)).center());
    } else {
        const QRect last = v.DBG->visualRect(v.DBG->model()->index(1, 1));
        QVERIFY(last.bottom() + 20 < v.DBG->viewport()->height());
        QTest::mouseDClick(v.DBG->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
    }
    QCOMPARE(watcher.opened, opened);
    // The constraints went with the form.
    QCOMPARE(int(ItemConstraints.size()), 0);
}

void TestViewer::editAndDeleteOnClosedOrEmptyList_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("open");
    for (const QString& backend : TestDatabase::backends())
        for (const char* action : {"SalesheetEdit", "SalesheetDelete"}) {
            QTest::addRow("%s: %s on a closed list", qPrintable(backend), action) << backend << action << false;
            QTest::addRow("%s: %s on an empty list", qPrintable(backend), action) << backend << action << true;
        }
}

void TestViewer::editAndDeleteOnClosedOrEmptyList()
{
    QFETCH(QString, backend);
    QFETCH(QString, action);
    QFETCH(bool, open);
    ModuleFixture f(backend);
    addConstraints(f);
    if (open)
        openList();
    else
        f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1));
    MessageBoxRecorder boxes;
    TSalesheetViewerForm v;
    ModalWatcher watcher;
    QVERIFY(v.ActionList->execute(v.ActionList->findAction(action)));
    QCoreApplication::processEvents();
    QCOMPARE(watcher.opened, QVector<Opened>{});
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(SalesheetDM->SalesheetZQ->isActive(), open);
    QCOMPARE(sheetCount(f), open ? 0 : 1);
    QCOMPARE(int(ItemConstraints.size()), 0);
}

void TestViewer::addOnClosedListOpensAppendsAndEdits_data()
{
    TestDatabase::addBackends();
}

void TestViewer::addOnClosedListOpensAppendsAndEdits()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    addConstraints(f);
    f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1));
    MessageBoxRecorder boxes;
    TSalesheetViewerForm v;
    QVERIFY(showActive(&v));
    QVERIFY(!SalesheetDM->SalesheetZQ->isActive());
    ModalWatcher watcher;
    v.DBG->setFocus();
    QTest::keyClick(v.DBG, Qt::Key_Insert, Qt::ControlModifier);
    // The form opened on a new sheet, with the constraints loaded for it.
    QCOMPARE(watcher.opened, (QVector<Opened>{{detail(), 2, "(new)"}}));
    QCOMPARE(int(ItemConstraints.size()), 0);
    QVERIFY(SalesheetDM->SalesheetZQ->isActive());
    QCOMPARE(boxes.count(), 0);
}

void TestViewer::editKeepsOptionsOnlyWhileTheFormIsOpen_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("loadFails");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: Ctrl+Enter", qPrintable(backend)) << backend << false;
        QTest::addRow("%s: the options cannot be read", qPrintable(backend)) << backend << true;
    }
}

void TestViewer::editKeepsOptionsOnlyWhileTheFormIsOpen()
{
    QFETCH(QString, backend);
    QFETCH(bool, loadFails);
    ModuleFixture f(backend);
    addConstraints(f);
    // A product id past 32 bits stops the reading after the first constraints.
    if (loadFails)
        f.connection().exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid, width) VALUES (1099511627776, 50)"));
    f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1));
    openList();
    MessageBoxRecorder boxes;
    TSalesheetViewerForm v;
    QVERIFY(showActive(&v));
    ModalWatcher watcher;
    v.DBG->setFocus();
    QTest::keyClick(v.DBG, Qt::Key_Return, Qt::ControlModifier);
    if (loadFails) {
        QCOMPARE(watcher.opened, QVector<Opened>{});
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.shown().first().kind, host::MessageKind::Error);
    } else {
        QCOMPARE(watcher.opened, (QVector<Opened>{{detail(), 2, "1/24"}}));
        QCOMPARE(boxes.count(), 0);
    }
    QCOMPARE(int(ItemConstraints.size()), 0);
}

void TestViewer::deleteSheet_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("left");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray backendName = backend.toUtf8();
        const char* b = backendName.constData();
        QTest::addRow("%s: open sheet is deleted with its items", b) << backend << "0" << QStringList{} << 0;
        QTest::addRow("%s: taken over sheet stays", b) << backend << "1" << QStringList{_ERR_CANT_DELETE_ST_0} << 1;
        QTest::addRow("%s: closed sheet stays", b) << backend << "2" << QStringList{_ERR_CANT_DELETE_ST_0} << 1;
    }
}

void TestViewer::deleteSheet()
{
    QFETCH(QString, backend);
    QFETCH(QString, status);
    QFETCH(QStringList, messages);
    QFETCH(int, left);
    ModuleFixture f(backend);
    const qint32 id = f.addSheet(QStringLiteral("1/24"), QDate(2024, 3, 1), status);
    f.addItem(id, 100, 50, 1, 10, 20);
    f.addItem(id, 60, 40, 2, 10, 20);
    openList();
    MessageBoxRecorder boxes;
    TSalesheetViewerForm v;
    QVERIFY(showActive(&v));
    v.DBG->setFocus();
    // The action asks nothing itself; only the data module's rule speaks.
    QTest::keyClick(v.DBG, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(boxes.texts(), messages);
    QCOMPARE(sheetCount(f), left);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitem")).toInt(), left * 2);
    QCOMPARE(SalesheetDM->SalesheetZQ->recordCount(), left);
}

void TestViewer::dialogs_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray backendName = backend.toUtf8();
        const char* b = backendName.constData();
        QTest::addRow("%s: constraints", b) << backend << "SalesheetConstraints"
                                            << QString::fromLatin1(TConstraintsFrm::staticMetaObject.className());
        QTest::addRow("%s: options", b) << backend << "SalesheetOptionsAction"
                                        << QString::fromLatin1(TOptionsForm::staticMetaObject.className());
        QTest::addRow("%s: colours", b) << backend << "SalesheetColorsAction"
                                        << QString::fromLatin1(TSalesheetColorDlg::staticMetaObject.className());
    }
}

void TestViewer::dialogs()
{
    QFETCH(QString, backend);
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    ModuleFixture f(backend);
    addConstraints(f);
    MessageBoxRecorder boxes;
    TSalesheetViewerForm v;
    QVERIFY(showActive(&v));
    ModalWatcher watcher;
    QVERIFY(v.ActionList->execute(v.ActionList->findAction(action)));
    QCOMPARE(watcher.opened.size(), 1);
    QCOMPARE(watcher.opened.first().dialog, dialog);
    // The constraints dialog works on the constraints query, opened for it.
    QCOMPARE(SalesheetDM->ConstraintZQ->isActive(), action == QLatin1String("SalesheetConstraints"));
    QCOMPARE(boxes.count(), 0);
}

void TestViewer::cuttingPlanOfSelectedSheets()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    cutting::Settings settings;
    settings.timeLimitSeconds = 0.2;
    CuttingStore(f.connection()).saveProduct(10, true, settings, {{0, 3210, 2250, -1, false, {}}});
    for (int i = 1; i <= 3; ++i)
        f.addItem(f.addSheet(QStringLiteral("%1/24").arg(i), QDate(2024, 3, i), QStringLiteral("2")), 40 * i, 30, 1, 10, 20);
    MessageBoxRecorder boxes;
    TSalesheetViewerForm v;
    openList();
    QVERIFY(showActive(&v));
    const auto click = [&](int row, Qt::KeyboardModifiers keys) {
        const QRect cell = v.DBG->visualRect(v.DBG->model()->index(row, v.DBG->columnOf(QStringLiteral("docname"))));
        QTest::mouseClick(v.DBG->viewport(), Qt::LeftButton, keys, cell.center());
    };
    QCOMPARE(v.SelectedSheets(), QStringList{QStringLiteral("1/24")});
    click(2, {});
    click(0, Qt::ControlModifier);
    QCOMPARE(v.SelectedSheets(), (QStringList{QStringLiteral("1/24"), QStringLiteral("3/24")}));
    // A plain click chooses one sheet again.
    click(2, {});
    QCOMPARE(v.SelectedSheets(), QStringList{QStringLiteral("3/24")});
    click(1, Qt::ControlModifier);

    QString title;
    QStringList labels;
    WhenModal<CuttingPlanDialog> plan([&](CuttingPlanDialog* dialog) {
        title = dialog->windowTitle();
        for (const CuttingPrintPart& part : dialog->plans())
            for (const cutting::Piece& p : part.job.pieces)
                labels << QString::fromStdString(p.label);
        dialog->reject();
    });
    QVERIFY(v.ActionList->execute(v.SalesheetCuttingAction));
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(title, QStringLiteral("Plan sečenja – 2 zaključnice"));
    QCOMPARE(labels, (QStringList{QStringLiteral("2/24 poz. 1"), QStringLiteral("3/24 poz. 1")}));
}

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
