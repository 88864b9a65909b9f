#include "db/Query.h"
#include "support/PiecesDataSet.h"
#include "support/TestDatabase.h"
#include "widgets/DbCheckBox.h"
#include "widgets/DbCtrlGrid.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"
#include "widgets/DbNavigator.h"
#include "widgets/DbText.h"
#include "widgets/MessageHooks.h"
#include "widgets/ValueListEditor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using db::DataSet;
using db::FieldDef;
using db::FieldType;
using widgets::DbGrid;
using widgets::DbNavigator;

namespace {

// Answers the controls' questions from a queue and records what they said.
class Answers {
public:
    Answers()
    {
        m_prevConfirm = widgets::setConfirmHandler([this](const QString& text) {
            questions << text;
            return replies.isEmpty() ? false : replies.takeFirst();
        });
        m_prevError = widgets::setErrorHandler([this](const QString& text) { errors << text; });
    }
    ~Answers()
    {
        widgets::setConfirmHandler(std::move(m_prevConfirm));
        widgets::setErrorHandler(std::move(m_prevError));
    }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    QList<bool> replies;
    QStringList questions, errors;

private:
    widgets::ConfirmHandler m_prevConfirm;
    widgets::ErrorHandler m_prevError;
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

std::unique_ptr<db::MemDataSet> people(int rows)
{
    auto ds = std::make_unique<db::MemDataSet>(QVector<FieldDef>{
        {.name = "id", .type = FieldType::Id, .label = "Šifra"},
        {.name = "name", .type = FieldType::String, .size = 40, .label = "Ime", .required = true},
        {.name = "qty", .type = FieldType::Double, .label = "Količina", .displayFormat = "0.00"},
        {.name = "color", .type = FieldType::String, .label = "Boja"},
        {.name = "flag", .type = FieldType::Boolean, .label = "Oznaka"},
        {.name = "flagtext", .type = FieldType::String, .label = "Oznaka (tekst)"},
    });
    for (int i = 0; i < rows; ++i) {
        ds->append();
        ds->field("id").setValue(i + 1);
        ds->field("name").setValue(QStringLiteral("name%1").arg(i + 1));
        ds->field("qty").setValue(i + 0.5);
        ds->post();
    }
    ds->first();
    return ds;
}

// A shown window holding one control, so that focus and painting are real.
struct Window {
    QWidget top;
    QVBoxLayout* layout = new QVBoxLayout(&top);

    template <class W> W* add(W* w)
    {
        layout->addWidget(w);
        return w;
    }
    bool show()
    {
        top.resize(600, 400);
        top.show();
        QApplication::setActiveWindow(&top);
        return QTest::qWaitForWindowActive(&top);
    }
};

QPoint cellCentre(DbGrid* grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

void clickCell(DbGrid* grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, column));
}

// Types into the current cell: the first key opens the editor, the rest go to it.
QWidget* typeIntoGrid(DbGrid* grid, const QString& text)
{
    grid->setFocus();
    QTest::keyClick(grid, text.at(0).toLatin1());
    QWidget* editor = QApplication::focusWidget();
    if (editor && editor != grid)
        QTest::keyClicks(editor, text.mid(1));
    return editor;
}

// Enter in a cell editor: the editor writes its text once the key is handled.
void pressEnter(QWidget* editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void gridPostsWhenLeavingTheRow_data();
    void gridPostsWhenLeavingTheRow();
    void gridEscCancels_data();
    void gridEscCancels();
    void gridDownOnLastRowAppends();
    void gridDownReadsOnInALongList();
    void gridShowsAFailedRead();
    void gridCancelOnExit_data();
    void gridCancelOnExit();
    void gridKeyHook_data();
    void gridKeyHook();
    void gridCtrlDelAsks_data();
    void gridCtrlDelAsks();
    void gridRefusedPostKeepsRowEditing();
    void gridCellAt_data();
    void gridCellAt();
    void gridDoubleClickReportsTheCell();
    void gridFollowsTheDataSet();
    void gridColumns();
    void gridPickListEditor();
    void gridPickListIsWideEnough();
    void postWritesTheOpenCell_data();
    void postWritesTheOpenCell();
    void gridEnterPostsRow_data();
    void gridEnterPostsRow();
    void gridColumnVisibilityIsRemembered();
    void gridReadOnly();
    void gridOwnerDraw();

    void controlsCounterHoldsTheControls();

    void dbEdit_data();
    void dbEdit();
    void dbCheckBox_data();
    void dbCheckBox();
    void dbNavigatorEnabling_data();
    void dbNavigatorEnabling();
    void dbNavigatorDelete_data();
    void dbNavigatorDelete();

    void valueListEditorValues();
    void valueListEditorEditors_data();
    void valueListEditorEditors();
    void valueListEditorEnter();

    void ctrlGridBindsPanelsToRecords();

private:
    QTemporaryDir m_settingsDir;
};

void TestWidgets::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("vindra-tests"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestWidgets::gridPostsWhenLeavingTheRow_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("byMouse");
    for (const QString& b : TestDatabase::backends()) {
        QTest::newRow(qPrintable(b + ", key down")) << b << false;
        QTest::newRow(qPrintable(b + ", click on another row")) << b << true;
    }
}

// A real query on a real database: the edit reaches the table only when the
// row is left, and then through the dataset's post.
void TestWidgets::gridPostsWhenLeavingTheRow()
{
    QFETCH(QString, backend);
    QFETCH(bool, byMouse);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    c.execute(QStringLiteral("CREATE TABLE item (id %1, name VARCHAR(40) NOT NULL, qty DOUBLE)").arg(c.dialect().idColumn()));
    for (const char* n : {"a", "b", "c"})
        c.execute("INSERT INTO item (name, qty) VALUES (:n, 1)", {{"n", QString::fromLatin1(n)}});

    db::Query q(&c);
    q.setTable(QStringLiteral("item"), QStringLiteral("id"));
    q.setSql("SELECT id, name, qty FROM item ORDER BY id");
    q.open();
    db::DataSource src(&q);
    Answers answers;
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->addColumn("name");
    grid->addColumn("qty");
    QVERIFY(w.show());

    clickCell(grid, 0, 0);
    QWidget* editor = typeIntoGrid(grid, "renamed");
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    QCOMPARE(q.state(), DataSet::State::Edit);
    pressEnter(editor);
    QCOMPARE(q.field("name").asString(), QStringLiteral("renamed"));
    QCOMPARE(c.scalar("SELECT name FROM item WHERE id = 1").toString(), QStringLiteral("a"));

    if (byMouse)
        clickCell(grid, 2, 1);
    else
        QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(q.state(), DataSet::State::Browse);
    QCOMPARE(q.recNo(), byMouse ? 2 : 1);
    QCOMPARE(grid->currentIndex().row(), q.recNo());
    QCOMPARE(c.scalar("SELECT name FROM item WHERE id = 1").toString(), QStringLiteral("renamed"));
    QCOMPARE(answers.errors, QStringList());
}

void TestWidgets::gridEscCancels_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::newRow("edit of a row") << false;
    QTest::newRow("inserted row") << true;
}

void TestWidgets::gridEscCancels()
{
    QFETCH(bool, inserting);
    auto ds = people(3);
    db::DataSource src(ds.get());
    Answers answers;
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    QVERIFY(w.show());
    clickCell(grid, 1, grid->columnOf("name"));
    if (inserting)
        QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(ds->recordCount(), inserting ? 4 : 3);
    QWidget* editor = typeIntoGrid(grid, "typed");
    pressEnter(editor);
    QCOMPARE(ds->field("name").asString(), QStringLiteral("typed"));

    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(ds->state(), DataSet::State::Browse);
    QCOMPARE(ds->recordCount(), 3);
    QCOMPARE(ds->displayTextAt(1, ds->field("name").index()), QStringLiteral("name2"));
    QCOMPARE(grid->currentIndex().row(), ds->recNo());
}

void TestWidgets::gridDownOnLastRowAppends()
{
    auto ds = people(3);
    db::DataSource src(ds.get());
    Answers answers;
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    QVERIFY(w.show());
    clickCell(grid, 1, 1);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(ds->recNo(), 2);
    QCOMPARE(ds->state(), DataSet::State::Browse);

    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(ds->state(), DataSet::State::Insert);
    QCOMPARE(ds->recordCount(), 4);
    QCOMPARE(ds->recNo(), 3);
    QCOMPARE(grid->currentIndex().row(), 3);

    // Down on the new, untouched row adds no second one; Up drops it.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(ds->recordCount(), 4);
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(ds->state(), DataSet::State::Browse);
    QCOMPARE(ds->recordCount(), 3);
    QCOMPARE(ds->recNo(), 2);
    QCOMPARE(grid->currentIndex().row(), 2);

    // A new row that was typed into is posted by the next Down, which appends again.
    QTest::keyClick(grid, Qt::Key_Down);
    grid->setCurrentIndex(grid->model()->index(3, grid->columnOf("name")));
    pressEnter(typeIntoGrid(grid, "fourth"));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(ds->recordCount(), 5);
    QCOMPARE(ds->displayTextAt(3, ds->field("name").index()), QStringLiteral("fourth"));
    QCOMPARE(ds->state(), DataSet::State::Insert);
    QCOMPARE(answers.errors, QStringList());
}

// On the last record read so far of a list read in pieces, Down moves on to
// the next record instead of adding one.
void TestWidgets::gridDownReadsOnInALongList()
{
    TestDatabase t(QStringLiteral("sqlite"), true);
    db::Connection& c = t.connection();
    for (int i = 1; i <= 30; ++i)
        c.exec(QStringLiteral("INSERT INTO partner (partnerid, name) VALUES (%1, 'Partner %1')").arg(i));
    db::Query q(&c);
    q.setTable(QStringLiteral("partner"), QStringLiteral("partnerid"));
    q.setSql(QStringLiteral("SELECT * FROM partner ORDER BY partnerid"));
    q.setFirstPiece(5);
    db::DataSource src(&q);
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    QVERIFY(w.show());
    grid->setFocus();
    // No event loop runs between these steps, so the rest is not read meanwhile.
    q.open();
    q.setRecNo(4);
    QVERIFY(q.isFetching());
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(q.state(), DataSet::State::Browse);
    QCOMPARE(q.recNo(), 5);
    QCOMPARE(q.field(QStringLiteral("name")).asString(), QStringLiteral("Partner 6"));
    QTRY_VERIFY(!q.isFetching());
    QCOMPARE(q.recordCount(), 30);
    QCOMPARE(grid->model()->rowCount(), 30);
    QCOMPARE(grid->currentIndex().row(), 5);
}

// A read that fails while the rest of a long list comes in is shown to the
// user, whether Down asked for the next record or the event loop did.
void TestWidgets::gridShowsAFailedRead()
{
    Answers answers;
    PiecesDataSet ds(100, 5, 5);
    PiecesDataSet later(5000, 5, 2000);
    db::DataSource src(&ds);
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    QVERIFY(w.show());
    grid->setFocus();
    ds.open();
    ds.setRecNo(4);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(answers.errors, QStringList{QStringLiteral("čitanje prekinuto")});
    QCOMPARE(ds.recNo(), 4);

    ds.close();
    answers.errors.clear();
    src.setDataSet(&later);
    later.open();
    QTRY_COMPARE(answers.errors, QStringList{QStringLiteral("čitanje prekinuto")});
    QCOMPARE(grid->model()->rowCount(), later.recordCount());
}

void TestWidgets::gridCancelOnExit_data()
{
    QTest::addColumn<bool>("cancelOnExit");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("records");
    QTest::newRow("untouched new row is dropped") << true << false << 2;
    QTest::newRow("a row typed into stays") << true << true << 3;
    QTest::newRow("option off keeps the row") << false << false << 3;
}

void TestWidgets::gridCancelOnExit()
{
    QFETCH(bool, cancelOnExit);
    QFETCH(bool, typed);
    QFETCH(int, records);
    auto ds = people(2);
    db::DataSource src(ds.get());
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->setCancelOnExit(cancelOnExit);
    auto* elsewhere = w.add(new QLineEdit);
    QVERIFY(w.show());
    clickCell(grid, 1, grid->columnOf("name"));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(ds->state(), DataSet::State::Insert);
    // Typing opens the cell editor: the grid keeps the row meanwhile.
    QWidget* editor = typeIntoGrid(grid, "new");
    QCOMPARE(ds->recordCount(), 3);
    if (typed)
        pressEnter(editor);
    else
        QTest::keyClick(editor, Qt::Key_Escape);
    elsewhere->setFocus();
    QCOMPARE(ds->recordCount(), records);
}

void TestWidgets::gridKeyHook_data()
{
    QTest::addColumn<bool>("swallow");
    QTest::addColumn<int>("records");
    QTest::newRow("hook swallows Down") << true << 2;
    QTest::newRow("hook lets Down through") << false << 3;
}

void TestWidgets::gridKeyHook()
{
    QFETCH(bool, swallow);
    QFETCH(int, records);
    auto ds = people(2);
    db::DataSource src(ds.get());
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    QList<int> seen;
    grid->onKeyDown = [&](QKeyEvent* e) {
        seen << e->key();
        return swallow && e->key() == Qt::Key_Down;
    };
    QVERIFY(w.show());
    clickCell(grid, 1, 1);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(seen, QList<int>{Qt::Key_Down});
    QCOMPARE(ds->recordCount(), records);

    // The hook also sees the keys of an open cell editor.
    seen.clear();
    ds->cancel();
    clickCell(grid, 0, grid->columnOf("name"));
    QWidget* editor = typeIntoGrid(grid, "x");
    QTest::keyClick(editor, Qt::Key_Down);
    QVERIFY(seen.contains(Qt::Key_Down));
    QCOMPARE(ds->recNo(), swallow ? 0 : 1);
}

void TestWidgets::gridCtrlDelAsks_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("reply");
    for (const QString& b : TestDatabase::backends()) {
        QTest::newRow(qPrintable(b + ", confirmed")) << b << true;
        QTest::newRow(qPrintable(b + ", refused")) << b << false;
    }
}

void TestWidgets::gridCtrlDelAsks()
{
    QFETCH(QString, backend);
    QFETCH(bool, reply);
    TestDatabase tdb(backend);
    QVERIFY2(tdb.isOpen(), qPrintable(tdb.error()));
    db::Connection& c = tdb.connection();
    c.execute(QStringLiteral("CREATE TABLE item (id %1, name VARCHAR(40))").arg(c.dialect().idColumn()));
    for (const char* n : {"a", "b", "c"})
        c.execute("INSERT INTO item (name) VALUES (:n)", {{"n", QString::fromLatin1(n)}});
    db::Query q(&c);
    q.setTable(QStringLiteral("item"), QStringLiteral("id"));
    q.setSql("SELECT id, name FROM item ORDER BY id");
    q.open();
    db::DataSource src(&q);
    Answers answers;
    answers.replies << reply;
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    QVERIFY(w.show());
    clickCell(grid, 1, 1);

    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(answers.questions, QStringList());
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(answers.questions, QStringList{widgets::deleteRecordQuestion()});
    QCOMPARE(q.recordCount(), reply ? 2 : 3);
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM item WHERE name = 'b'").toInt(), reply ? 0 : 1);
    QCOMPARE(grid->model()->rowCount(), q.recordCount());
    QCOMPARE(grid->currentIndex().row(), q.recNo());
}

void TestWidgets::gridRefusedPostKeepsRowEditing()
{
    auto ds = people(2);
    db::DataSource src(ds.get());
    Answers answers;
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    QVERIFY(w.show());
    clickCell(grid, 1, grid->columnOf("qty"));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(ds->state(), DataSet::State::Insert);
    // Only the quantity: the required name is missing.
    pressEnter(typeIntoGrid(grid, "7"));
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(answers.errors.size(), 1);
    QVERIFY2(answers.errors[0].contains(QStringLiteral("Ime")), qPrintable(answers.errors[0]));
    QCOMPARE(ds->state(), DataSet::State::Insert);
    QCOMPARE(ds->recNo(), 2);
    QCOMPARE(grid->currentIndex().row(), 2);

    // A click on another row is refused the same way.
    clickCell(grid, 0, 0);
    QCOMPARE(answers.errors.size(), 2);
    QCOMPARE(ds->recNo(), 2);
    QCOMPARE(grid->currentIndex().row(), 2);
}

void TestWidgets::gridCellAt_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("title of the first column") << "title" << 0 << 0;
    QTest::newRow("first data row") << "row 0" << 1 << 0;
    QTest::newRow("third data row, second column") << "row 2 col 1" << 3 << 1;
    QTest::newRow("below the last row") << "below" << -1 << 0;
}

void TestWidgets::gridCellAt()
{
    QFETCH(QString, where);
    QFETCH(int, row);
    QFETCH(int, column);
    auto ds = people(3);
    db::DataSource src(ds.get());
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->addColumn("name");
    grid->addColumn("qty");
    QVERIFY(w.show());
    QPoint p;
    const auto inGrid = [&](int r, int col) { return grid->viewport()->mapTo(grid, cellCentre(grid, r, col)); };
    if (where == "title")
        p = grid->horizontalHeader()->mapTo(grid, QPoint(grid->horizontalHeader()->sectionPosition(0) + 5, 5));
    else if (where == "row 0")
        p = inGrid(0, 0);
    else if (where == "row 2 col 1")
        p = inGrid(2, 1);
    else
        p = inGrid(2, 0) + QPoint(0, 3 * grid->rowHeight(2));
    const DbGrid::Cell cell = grid->cellAt(p);
    QCOMPARE(cell.row, row);
    QCOMPARE(cell.column, column);
}

void TestWidgets::gridDoubleClickReportsTheCell()
{
    auto ds = people(3);
    db::DataSource src(ds.get());
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->addColumn("name");
    grid->addColumn("qty");
    QVERIFY(w.show());
    QSignalSpy spy(grid, &DbGrid::doubleClicked);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, 1));
    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                       QPoint(grid->horizontalHeader()->sectionViewportPosition(0) + 10, 5));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 0) + QPoint(0, 3 * grid->rowHeight(0)));
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy[0], (QList<QVariant>{2, 1}));
    QCOMPARE(spy[1], (QList<QVariant>{0, 0}));
    QCOMPARE(spy[2], (QList<QVariant>{-1, 0}));
}

void TestWidgets::gridFollowsTheDataSet()
{
    auto ds = people(50);
    db::DataSource src(ds.get());
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    QVERIFY(w.show());
    QCOMPARE(grid->currentIndex().row(), 0);
    ds->setRecNo(42);
    QCOMPARE(grid->currentIndex().row(), 42);
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()).center()));
    ds->first();
    QCOMPARE(grid->currentIndex().row(), 0);
    clickCell(grid, 3, 1);
    QCOMPARE(ds->recNo(), 3);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(ds->recNo(), 4);

    // Another dataset behind the same source.
    auto other = people(5);
    other->last();
    src.setDataSet(other.get());
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->currentIndex().row(), 4);
}

void TestWidgets::gridColumns()
{
    auto ds = people(2);
    db::DataSource src(ds.get());
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->addColumn("name", "Naziv", 140);
    grid->addColumn("qty");
    grid->addColumn("id").readOnly = true;
    grid->column(2).alignment = Qt::AlignHCenter;
    grid->applyColumns();
    QVERIFY(w.show());
    QAbstractItemModel* m = grid->model();
    QCOMPARE(m->columnCount(), 3);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Naziv"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Količina"));
    QCOMPARE(grid->columnWidth(0), 140);
    QCOMPARE(grid->columnWidth(1), grid->horizontalHeader()->defaultSectionSize());
    QCOMPARE(m->index(1, 1).data().toString(), QLocale().toString(1.5, 'f', 2));
    QCOMPARE(Qt::Alignment(m->index(0, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(Qt::Alignment(m->index(0, 0).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft);
    QCOMPARE(Qt::Alignment(m->index(0, 2).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    QVERIFY(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(0, 2)) & Qt::ItemIsEditable));

    // A width the user sets survives the reset an append causes.
    grid->horizontalHeader()->resizeSection(1, 77);
    ds->append();
    ds->cancel();
    QCOMPARE(grid->columnWidth(1), 77);
    QCOMPARE(grid->columnWidth(0), 140);
}

void TestWidgets::gridPickListEditor()
{
    auto ds = people(2);
    db::DataSource src(ds.get());
    Answers answers;
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->addColumn("name");
    grid->addColumn("color");
    grid->setPickList("color", {"crvena", "plava"});
    QVERIFY(w.show());
    clickCell(grid, 0, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("plava"));
    QVERIFY(combo->isEditable());
    // Typing stays free: a colour that is not a choice is taken too.
    QTest::keyClicks(QApplication::focusWidget(), "zelena");
    QCOMPARE(ds->state(), DataSet::State::Edit);
    pressEnter(QApplication::focusWidget());
    QCOMPARE(ds->field("color").asString(), QStringLiteral("zelena"));
}

// Whatever posts the record (a navigator's button, a rule of the form, a move)
// saves what is typed in the open cell, and a text the field refuses stops it.
void TestWidgets::postWritesTheOpenCell_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("navigator's post") << "post button" << "42" << true;
    QTest::newRow("navigator's next") << "next button" << "42" << true;
    QTest::newRow("post by a rule") << "dataset" << "42" << true;
    QTest::newRow("refused text stops the post") << "post button" << "abc" << false;
}

void TestWidgets::postWritesTheOpenCell()
{
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    auto ds = people(3);
    db::DataSource src(ds.get());
    Answers answers;
    Window w;
    auto* nav = w.add(new DbNavigator);
    nav->setDataSource(&src);
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    QVERIFY(w.show());
    clickCell(grid, 0, grid->columnOf("qty"));
    QWidget* editor = typeIntoGrid(grid, typed);
    QVERIFY(editor && editor != grid);
    QCOMPARE(ds->state(), DataSet::State::Edit);

    if (how == QLatin1String("post button"))
        QTest::mouseClick(nav->button(DbNavigator::Post), Qt::LeftButton);
    else if (how == QLatin1String("next button"))
        QTest::mouseClick(nav->button(DbNavigator::Next), Qt::LeftButton);
    else
        ds->post();

    const int qty = ds->field("qty").index();
    if (!saved) {
        QCOMPARE(answers.errors.size(), 1);
        QCOMPARE(ds->state(), DataSet::State::Edit);
        QCOMPARE(ds->valueAt(0, qty).toDouble(), 0.5);
        return;
    }
    QCOMPARE(answers.errors, QStringList());
    QCOMPARE(ds->state(), DataSet::State::Browse);
    QCOMPARE(ds->valueAt(0, qty).toDouble(), 42.0);
    QCOMPARE(ds->recNo(), how == QLatin1String("next button") ? 1 : 0);
    // The grid shows the saved value, not the one from before the typing.
    QCOMPARE(grid->model()->index(0, grid->columnOf("qty")).data().toString(), QStringLiteral("42.00"));
}

// Enter on a row being edited saves it and goes on to the next row's first
// editable cell; on the last row it saves and stays there.
void TestWidgets::gridEnterPostsRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("fromEditor");
    QTest::addColumn<int>("nextRow");
    QTest::newRow("from the cell editor") << 0 << true << 1;
    QTest::newRow("from the grid, the cell closed") << 1 << false << 2;
    QTest::newRow("on the last row") << 2 << true << 2;
}

void TestWidgets::gridEnterPostsRow()
{
    QFETCH(int, row);
    QFETCH(bool, fromEditor);
    QFETCH(int, nextRow);
    auto ds = people(3);
    db::DataSource src(ds.get());
    Answers answers;
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->addColumn("id").readOnly = true;
    grid->addColumn("name");
    grid->addColumn("qty");
    grid->applyColumns();
    grid->setEnterPostsRow(true);
    QVERIFY(w.show());
    clickCell(grid, row, grid->columnOf("qty"));
    QWidget* target = grid;
    if (fromEditor) {
        target = typeIntoGrid(grid, "7");
        QVERIFY(target && target != grid);
    } else {
        grid->setFocus();
        ds->edit();
        ds->field("qty").setText(QStringLiteral("7"));
    }
    QCOMPARE(ds->state(), DataSet::State::Edit);

    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(answers.errors, QStringList());
    QCOMPARE(ds->state(), DataSet::State::Browse);
    QCOMPARE(ds->valueAt(row, ds->field("qty").index()).toDouble(), 7.0);
    QCOMPARE(ds->recNo(), nextRow);
    QCOMPARE(grid->currentIndex().row(), nextRow);
    QCOMPARE(grid->currentColumn(), grid->columnOf("name"));
    QVERIFY(!grid->indexWidget(grid->currentIndex()));
    QVERIFY(grid->hasFocus());
    // The next key is typed into the cell Enter went to.
    QWidget* next = typeIntoGrid(grid, "Ana");
    QVERIFY(next && next != grid);
    QCOMPARE(ds->state(), DataSet::State::Edit);
    pressEnter(next);
    QCOMPARE(ds->valueAt(nextRow, ds->field("name").index()).toString(), QStringLiteral("Ana"));
}

// The drop-down of a colour shows each choice whole, however narrow the column.
void TestWidgets::gridPickListIsWideEnough()
{
    auto ds = people(1);
    db::DataSource src(ds.get());
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->addColumn("name");
    grid->addColumn("color", {}, 40);
    const QString longest = QStringLiteral("svetlo plava metalik RAL 5012");
    grid->setPickList("color", {"bela", longest, "siva"});
    QVERIFY(w.show());
    clickCell(grid, 0, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(combo);
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    const int needed = combo->view()->fontMetrics().horizontalAdvance(longest);
    QVERIFY2(combo->view()->viewport()->width() >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(combo->view()->viewport()->width()).arg(needed)));
    combo->hidePopup();
}

void TestWidgets::gridColumnVisibilityIsRemembered()
{
    auto ds = people(2);
    db::DataSource src(ds.get());
    {
        Window w;
        auto* grid = w.add(new DbGrid);
        grid->setObjectName("rememberingGrid");
        grid->setDataSource(&src);
        grid->addColumn("name");
        grid->addColumn("qty");
        grid->addColumn("color");
        QVERIFY(w.show());
        QCOMPARE(grid->columnsAction()->text(), QStringLiteral("Kolone..."));
        QMenu* menu = grid->columnsMenu();
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Količina"));
        menu->actions()[1]->trigger();
        QVERIFY(grid->isColumnHidden(1));
        grid->columnsMenu()->actions()[0]->trigger();
        QVERIFY(grid->isColumnHidden(0));
        // The last visible column cannot be hidden.
        QVERIFY(!grid->columnsMenu()->actions()[2]->isEnabled());
        grid->columnsMenu()->actions()[0]->trigger();
        QVERIFY(!grid->isColumnHidden(0));
    }
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setObjectName("rememberingGrid");
    grid->setDataSource(&src);
    grid->addColumn("name");
    grid->addColumn("qty");
    grid->addColumn("color");
    auto* other = w.add(new DbGrid);
    other->setObjectName("anotherGrid");
    other->setDataSource(&src);
    other->addColumn("name");
    other->addColumn("qty");
    QVERIFY(w.show());
    QVERIFY(!grid->isColumnHidden(0));
    QVERIFY(grid->isColumnHidden(1));
    QVERIFY(!grid->isColumnVisible(1));
    QVERIFY(!grid->isColumnHidden(2));
    QVERIFY(!other->isColumnHidden(1));
}

void TestWidgets::gridReadOnly()
{
    auto ds = people(2);
    db::DataSource src(ds.get());
    Answers answers;
    answers.replies << true;
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->setReadOnly(true);
    QVERIFY(w.show());
    clickCell(grid, 1, 1);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grid, 'x');
    QCOMPARE(ds->recordCount(), 2);
    QCOMPARE(ds->state(), DataSet::State::Browse);
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(answers.questions, QStringList());

    grid->setReadOnly(false);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(ds->recordCount(), 3);
}

void TestWidgets::gridOwnerDraw()
{
    auto ds = people(3);
    ds->setRecNo(1);
    ds->edit();
    ds->field("flag").setValue(true);
    ds->post();
    db::DataSource src(ds.get());
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    grid->addColumn("name");
    grid->addColumn("flag");
    QMap<int, bool> drawn;
    grid->drawColumnCell = [&](QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index, db::Field& f) {
        if (f.name() != QLatin1String("flag"))
            return false;
        drawn[index.row()] = f.dataSet().valueAt(index.row(), f.index()).toBool();
        p->fillRect(opt.rect, Qt::green);
        return true;
    };
    QVERIFY(w.show());
    QTRY_COMPARE(drawn.size(), 3);
    QCOMPARE(drawn, (QMap<int, bool>{{0, false}, {1, true}, {2, false}}));
    const QImage shot = grid->viewport()->grab().toImage();
    const QPoint flagCell = cellCentre(grid, 0, 1) * shot.devicePixelRatio();
    QCOMPARE(shot.pixelColor(flagCell), QColor(Qt::green));
    QVERIFY(shot.pixelColor(cellCentre(grid, 0, 0) * shot.devicePixelRatio()) != QColor(Qt::green));
}

// While a dataset's controls are disabled, nothing bound to it repaints or
// moves; enabling them shows the end state once.
void TestWidgets::controlsCounterHoldsTheControls()
{
    auto ds = people(5);
    db::DataSource src(ds.get());
    Window w;
    auto* grid = w.add(new DbGrid);
    grid->setDataSource(&src);
    auto* text = w.add(new widgets::DbText);
    text->setDataSource(&src, "name");
    auto* nav = w.add(new DbNavigator);
    nav->setDataSource(&src);
    PaintCounter paints(grid->viewport());
    QVERIFY(w.show());
    // The first paint may come late on a slow machine: wait for it, and for
    // whatever it left queued, before counting.
    QTRY_VERIFY(paints.count > 0);
    QCoreApplication::processEvents();
    paints.count = 0;
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);

    ds->disableControls();
    ds->next();
    ds->next();
    ds->append();
    ds->cancel();
    ds->last();
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(text->text(), QStringLiteral("name1"));
    QVERIFY(!nav->button(DbNavigator::Prior)->isEnabled());

    ds->enableControls();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(grid->currentIndex().row(), 4);
    QCOMPARE(text->text(), QStringLiteral("name5"));
    QVERIFY(nav->button(DbNavigator::Prior)->isEnabled());
    QVERIFY(!nav->button(DbNavigator::Next)->isEnabled());
    QTRY_VERIFY(paints.count > 0);

    // Nested: only the outermost enable refreshes.
    ds->disableControls();
    ds->disableControls();
    ds->first();
    ds->enableControls();
    QCOMPARE(grid->currentIndex().row(), 4);
    ds->enableControls();
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(resets.size(), 2);

    // A state change alone brings no refresh; the navigator still catches up
    // once the work that disabled the controls is over.
    ds->disableControls();
    ds->edit();
    ds->enableControls();
    QCoreApplication::processEvents();
    QVERIFY(nav->button(DbNavigator::Post)->isEnabled());
    QCOMPARE(resets.size(), 2);
}

void TestWidgets::dbEdit_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finish");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("refused");
    enum { Enter, FocusOut, Esc };
    QTest::newRow("Enter writes") << "name" << "Petar" << int(Enter) << "Petar" << false;
    QTest::newRow("leaving writes") << "name" << "Jovan" << int(FocusOut) << "Jovan" << false;
    QTest::newRow("Esc drops the typing") << "name" << "Marko" << int(Esc) << "name1" << false;
    QTest::newRow("a number, with either decimal mark") << "qty" << "2,25" << int(Enter) << "2.25" << false;
    QTest::newRow("not a number is refused") << "qty" << "abc" << int(Enter) << "0.5" << true;
}

void TestWidgets::dbEdit()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, finish);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    auto ds = people(2);
    db::DataSource src(ds.get());
    Answers answers;
    Window w;
    auto* elsewhere = w.add(new QLineEdit);
    auto* edit = w.add(new widgets::DbEdit);
    edit->setDataSource(&src, field);
    QVERIFY(w.show());
    QCOMPARE(edit->text(), ds->field(field).displayText());

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(ds->state(), DataSet::State::Edit);
    if (finish == 0)
        QTest::keyClick(edit, Qt::Key_Return);
    else if (finish == 1)
        elsewhere->setFocus();
    else
        QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(ds->field(field).asString(), stored);
    QCOMPARE(answers.errors.size(), refused ? 1 : 0);
    QCOMPARE(edit->isModified(), refused);
    if (refused)
        QCOMPARE(edit->text(), typed);
    else if (!edit->hasFocus())
        QCOMPARE(edit->text(), ds->field(field).displayText());

    // The edit follows the record.
    ds->cancel();
    ds->next();
    elsewhere->setFocus();
    QCOMPARE(edit->text(), ds->field(field).displayText());
}

void TestWidgets::dbCheckBox_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("checked");
    QTest::addColumn<QVariant>("unchecked");
    QTest::newRow("boolean field") << "flag" << QVariant(true) << QVariant(false);
    QTest::newRow("text field stores True/False") << "flagtext" << QVariant("True") << QVariant("False");
}

void TestWidgets::dbCheckBox()
{
    QFETCH(QString, field);
    QFETCH(QVariant, checked);
    QFETCH(QVariant, unchecked);
    auto ds = people(2);
    db::DataSource src(ds.get());
    Window w;
    auto* box = w.add(new widgets::DbCheckBox);
    box->setText("Promenljiva");
    box->setDataSource(&src, field);
    QVERIFY(w.show());
    QCOMPARE(box->text(), QStringLiteral("Promenljiva"));
    QVERIFY(!box->isChecked());
    const QPoint indicator(box->height() / 2, box->height() / 2);

    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    QCOMPARE(ds->state(), DataSet::State::Edit);
    QCOMPARE(ds->field(field).value(), checked);
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    QCOMPARE(ds->field(field).value(), unchecked);
    QVERIFY(!box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    ds->post();

    // Another record shows its own value; back again shows the stored one.
    ds->next();
    QVERIFY(!box->isChecked());
    ds->prior();
    QVERIFY(box->isChecked());

    box->setReadOnly(true);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    QCOMPARE(ds->state(), DataSet::State::Browse);
    QVERIFY(box->isChecked());
}

void TestWidgets::dbNavigatorEnabling_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("enabled"); // first prior next last insert delete post cancel
    QTest::newRow("at the first record") << "first" << "--++++--";
    QTest::newRow("in the middle") << "middle" << "++++++--";
    QTest::newRow("at the last record") << "last" << "++--++--";
    QTest::newRow("editing") << "editing" << "++++++++";
    QTest::newRow("empty dataset") << "empty" << "----+---";
    QTest::newRow("closed dataset") << "closed" << "--------";
}

void TestWidgets::dbNavigatorEnabling()
{
    QFETCH(QString, situation);
    QFETCH(QString, enabled);
    auto ds = people(situation == "empty" ? 0 : 3);
    db::DataSource src(ds.get());
    DbNavigator nav;
    nav.setDataSource(&src);
    if (situation == "middle") {
        ds->next();
    } else if (situation == "last") {
        ds->last();
    } else if (situation == "editing") {
        ds->next();
        ds->edit();
    } else if (situation == "closed") {
        ds->close();
    }
    const DbNavigator::Button order[] = {DbNavigator::First, DbNavigator::Prior, DbNavigator::Next,
                                         DbNavigator::Last,  DbNavigator::Insert, DbNavigator::Delete,
                                         DbNavigator::Post,  DbNavigator::Cancel};
    QString actual;
    for (auto b : order)
        actual += nav.button(b)->isEnabled() ? '+' : '-';
    QCOMPARE(actual, enabled);
}

void TestWidgets::dbNavigatorDelete_data()
{
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("reply");
    QTest::addColumn<int>("records");
    QTest::newRow("asks, confirmed") << true << true << 2;
    QTest::newRow("asks, refused") << true << false << 3;
    QTest::newRow("deletes without asking") << false << false << 2;
}

void TestWidgets::dbNavigatorDelete()
{
    QFETCH(bool, ask);
    QFETCH(bool, reply);
    QFETCH(int, records);
    auto ds = people(3);
    db::DataSource src(ds.get());
    Answers answers;
    answers.replies << reply;
    Window w;
    auto* nav = w.add(new DbNavigator);
    nav->setDataSource(&src);
    nav->setConfirmDelete(ask);
    nav->setVisibleButtons(DbNavigator::First | DbNavigator::Next | DbNavigator::Delete);
    QVERIFY(w.show());
    QVERIFY(!nav->button(DbNavigator::Insert)->isVisible());
    QVERIFY(nav->button(DbNavigator::Delete)->isVisible());
    QTest::mouseClick(nav->button(DbNavigator::Next), Qt::LeftButton);
    QCOMPARE(ds->recNo(), 1);
    QTest::mouseClick(nav->button(DbNavigator::Delete), Qt::LeftButton);
    QCOMPARE(answers.questions.size(), ask ? 1 : 0);
    QCOMPARE(ds->recordCount(), records);
    QCOMPARE(ds->field("name").asString(), QString(records == 3 ? "name2" : "name3"));

    // A refused post shows the error and keeps the edit.
    ds->edit();
    ds->field("name").clear();
    nav->click(DbNavigator::Post);
    QCOMPARE(answers.errors.size(), 1);
    QCOMPARE(ds->state(), DataSet::State::Edit);
    nav->click(DbNavigator::Cancel);
    QCOMPARE(ds->state(), DataSet::State::Browse);
}

void TestWidgets::valueListEditorValues()
{
    widgets::ValueListEditor vle;
    vle.addRow("number");
    vle.addRow("datefrom", "2024-01-01");
    vle.addRow("status");
    vle.setCaption("number", "Broj");
    QCOMPARE(vle.rowCount(), 3);
    QCOMPARE(vle.keyAt(1), QStringLiteral("datefrom"));
    QCOMPARE(vle.keyAt(3), QString());
    QCOMPARE(vle.rowOf("status"), 2);
    QCOMPARE(vle.rowOf("missing"), -1);
    QCOMPARE(vle.caption("number"), QStringLiteral("Broj"));
    QCOMPARE(vle.caption("status"), QStringLiteral("status"));
    QCOMPARE(vle.item(0, 0)->text(), QStringLiteral("Broj"));
    QCOMPARE(vle.value("datefrom"), QStringLiteral("2024-01-01"));
    QCOMPARE(vle.value("number"), QString());
    QSignalSpy changed(&vle, &widgets::ValueListEditor::valueChanged);
    vle.setValue("number", "12");
    QCOMPARE(vle.value("number"), QStringLiteral("12"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toString(), QStringLiteral("number"));
    vle.setValue("missing", "x");
    QCOMPARE(vle.value("missing"), QString());
    vle.setCurrentCell(2, 1);
    QCOMPARE(vle.currentKey(), QStringLiteral("status"));
    // The key column only names the row.
    vle.setCurrentCell(1, 0);
    QCOMPARE(vle.currentColumn(), 1);
    QCOMPARE(vle.currentKey(), QStringLiteral("datefrom"));
}

void TestWidgets::valueListEditorEditors_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("text") << int(widgets::ValueListEditor::EditorKind::Text);
    QTest::newRow("text with ellipsis") << int(widgets::ValueListEditor::EditorKind::Ellipsis);
    QTest::newRow("drop-down list") << int(widgets::ValueListEditor::EditorKind::PickList);
}

void TestWidgets::valueListEditorEditors()
{
    QFETCH(int, kind);
    using Kind = widgets::ValueListEditor::EditorKind;
    Window w;
    auto* vle = w.add(new widgets::ValueListEditor);
    vle->addRow("first");
    vle->addRow("key", "old");
    vle->setEditorKind("key", Kind(kind));
    vle->setPickList("key", {"Otvoren", "Aktivan", "Zatvoren"});
    QSignalSpy buttons(vle, &widgets::ValueListEditor::editButtonClicked);
    QVERIFY(w.show());
    QCOMPARE(vle->editorKind("key"), Kind(kind));

    vle->setFocus();
    vle->setCurrentCell(1, 1);
    QWidget* editor = vle->activeEditor();
    QVERIFY(editor);
    auto* combo = qobject_cast<QComboBox*>(editor);
    auto* line = qobject_cast<QLineEdit*>(editor);
    QCOMPARE(combo != nullptr, Kind(kind) == Kind::PickList);
    if (combo) {
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QStringLiteral("Zatvoren"));
        combo->setCurrentIndex(1);
    } else {
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("old"));
        QCOMPARE(line->findChildren<QToolButton*>().size(), Kind(kind) == Kind::Ellipsis ? 1 : 0);
        line->selectAll();
        QTest::keyClicks(line, "typed");
    }
    const QString expected = combo ? "Aktivan" : "typed";

    if (Kind(kind) == Kind::Ellipsis) {
        // The button writes what was typed, then tells which row asked; a
        // value set then shows in the open editor.
        // A real button as high as the cell, not a dot inside the text.
        auto* button = line->findChild<QToolButton*>();
        QCOMPARE(button->height(), line->height());
        QVERIFY2(button->width() >= line->height(), qPrintable(QString::number(button->width())));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0][0].toString(), QStringLiteral("key"));
        QCOMPARE(vle->value("key"), expected);
        vle->setValue("key", "2024-05-06");
        QCOMPARE(line->text(), QStringLiteral("2024-05-06"));
        return;
    }
    vle->commitEdit();
    QCOMPARE(vle->value("key"), expected);
    QCOMPARE(buttons.size(), 0);
}

void TestWidgets::valueListEditorEnter()
{
    Window w;
    auto* vle = w.add(new widgets::ValueListEditor);
    vle->addRow("number");
    vle->addRow("status");
    vle->setEditorKind("status", widgets::ValueListEditor::EditorKind::PickList);
    vle->setPickList("status", {"Otvoren", "Zatvoren"});
    QSignalSpy enter(vle, &widgets::ValueListEditor::returnPressed);
    QVERIFY(w.show());
    vle->setFocus();
    vle->setCurrentCell(0, 1);
    QCOMPARE(QApplication::focusWidget(), vle->activeEditor());
    QTest::keyClicks(QApplication::focusWidget(), "12");
    pressEnter(QApplication::focusWidget());
    QCOMPARE(enter.size(), 1);
    QCOMPARE(vle->value("number"), QStringLiteral("12"));

    vle->setCurrentCell(1, 1);
    QTest::keyClicks(QApplication::focusWidget(), "Zatv");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCoreApplication::processEvents();
    QCOMPARE(enter.size(), 2);
    QCOMPARE(vle->value("status"), QStringLiteral("Zatvoren"));
}

void TestWidgets::ctrlGridBindsPanelsToRecords()
{
    auto ds = people(5);
    db::DataSource src(ds.get());
    Answers answers;
    Window w;
    auto* grid = w.add(new widgets::DbCtrlGrid);
    grid->setRowCount(3);
    grid->setPanelHeight(60);
    grid->setPanelFactory([](QWidget* panel, widgets::RecordView* record) {
        auto* l = new QVBoxLayout(panel);
        auto* name = new widgets::DbText(panel);
        name->setObjectName("name");
        name->setRecordView(record, "name");
        auto* qty = new widgets::DbEdit(panel);
        qty->setObjectName("qty");
        qty->setRecordView(record, "qty");
        l->addWidget(name);
        l->addWidget(qty);
    });
    grid->setDataSource(&src);
    QSignalSpy dbl(grid, &widgets::DbCtrlGrid::panelDoubleClicked);
    QVERIFY(w.show());
    const auto nameIn = [&](int panel) { return grid->panel(panel)->findChild<widgets::DbText*>("name")->text(); };
    const auto qtyIn = [&](int panel) { return grid->panel(panel)->findChild<widgets::DbEdit*>("qty"); };

    QCOMPARE(nameIn(0), QStringLiteral("name1"));
    QCOMPARE(nameIn(2), QStringLiteral("name3"));
    QCOMPARE(qtyIn(1)->text(), ds->displayTextAt(1, ds->field("qty").index()));
    QVERIFY(grid->isPanelCurrent(0));
    QVERIFY(!grid->isPanelCurrent(1));

    QTest::mouseClick(grid->panel(2)->findChild<widgets::DbText*>("name"), Qt::LeftButton);
    QCOMPARE(ds->recNo(), 2);
    QVERIFY(grid->isPanelCurrent(2));
    QVERIFY(!grid->isPanelCurrent(0));
    QTest::mouseDClick(grid->panel(1)->findChild<widgets::DbText*>("name"), Qt::LeftButton);
    QCOMPARE(dbl.size(), 1);
    QCOMPARE(dbl[0][0].toInt(), 1);

    // The record moves out of sight: the panels follow.
    ds->setRecNo(4);
    QCOMPARE(grid->topRow(), 2);
    QCOMPARE(nameIn(0), QStringLiteral("name3"));
    QCOMPARE(nameIn(2), QStringLiteral("name5"));
    QVERIFY(grid->isPanelCurrent(2));
    QCOMPARE(grid->scrollBar()->value(), 2);

    // An edit in a panel edits that panel's record.
    QTest::mouseClick(qtyIn(1), Qt::LeftButton);
    QCOMPARE(ds->recNo(), 3);
    qtyIn(1)->selectAll();
    QTest::keyClicks(qtyIn(1), "9");
    QTest::keyClick(qtyIn(1), Qt::Key_Return);
    QCOMPARE(ds->state(), DataSet::State::Edit);
    ds->post();
    QCOMPARE(ds->valueAt(3, ds->field("qty").index()).toDouble(), 9.0);
    QCOMPARE(ds->valueAt(2, ds->field("qty").index()).toDouble(), 2.5);

    // Fewer records than panels: the spare panels are hidden.
    auto two = people(2);
    src.setDataSet(two.get());
    QVERIFY(grid->panel(1)->isVisible());
    QVERIFY(!grid->panel(2)->isVisible());
    QCOMPARE(nameIn(1), QStringLiteral("name2"));
    QCOMPARE(answers.errors, QStringList());
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
