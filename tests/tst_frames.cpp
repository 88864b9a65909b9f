#include "db/Query.h"
#include "host/TCustomDetailForm.h"
#include "host/TCustomNavigatorForm.h"
#include "host/TCustomViewerForm.h"
#include "support/MessageBoxRecorder.h"
#include "widgets/DbEdit.h"
#include "widgets/MessageHooks.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using db::FieldDef;
using db::FieldType;

namespace {

std::unique_ptr<db::MemDataSet> sheets(int rows)
{
    auto ds = std::make_unique<db::MemDataSet>(QVector<FieldDef>{
        {.name = "id", .type = FieldType::Id, .label = "Šifra"},
        {.name = "docname", .type = FieldType::String, .size = 20, .label = "Ime"},
    });
    for (int i = 0; i < rows; ++i) {
        ds->append();
        ds->field("id").setValue(i + 1);
        ds->field("docname").setValue(QStringLiteral("Z-%1").arg(i + 1));
        ds->post();
    }
    ds->first();
    return ds;
}

bool showActive(QWidget* w)
{
    w->resize(500, 300);
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

class Viewer : public host::TCustomViewerForm {
public:
    QList<QPair<int, int>> clicks;

protected:
    void DBGDblClick(int row, int column) override
    {
        host::TCustomViewerForm::DBGDblClick(row, column);
        clicks << qMakePair(row, column);
    }
};

class Detail : public host::TCustomDetailForm {
public:
    QStringList ran;
    bool applyEnabled = true;

protected:
    void CustomOKExecute() override
    {
        ran << "ok";
        host::TCustomDetailForm::CustomOKExecute();
    }
    void CustomApplyExecute() override { ran << "apply"; }
    void CustomCancelExecute() override
    {
        ran << "cancel";
        host::TCustomDetailForm::CustomCancelExecute();
    }
    void CustomApplyUpdate(QAction* a) override { a->setEnabled(applyEnabled); }
};

class Navigator : public host::TCustomNavigatorForm {
public:
    QStringList searchedFor;

    void FindButtonClick() override
    {
        host::TCustomNavigatorForm::FindButtonClick();
        searchedFor << SearchVLE->value("number");
    }
};

} // namespace

class TestFrames : public QObject {
    Q_OBJECT

private slots:
    void viewerDoubleClickReachesTheHandler();
    void viewerPopupMenuAndColumnChoice();
    void detailFormKeys_data();
    void detailFormKeys();
    void detailFormButtonsFollowTheirActions();
    void navigatorSearchesOnButtonAndEnter();
    void gridAsksThroughTheHostMessageBox();
};

void TestFrames::viewerDoubleClickReachesTheHandler()
{
    auto ds = sheets(3);
    db::DataSource src(ds.get());
    Viewer v;
    v.DBG->setDataSource(&src);
    QVERIFY(showActive(&v));
    QTest::mouseDClick(v.DBG->viewport(), Qt::LeftButton, {},
                       v.DBG->visualRect(v.DBG->model()->index(1, 1)).center());
    QTest::mouseDClick(v.DBG->horizontalHeader()->viewport(), Qt::LeftButton, {},
                       QPoint(v.DBG->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(v.clicks, (QList<QPair<int, int>>{{2, 1}, {0, 1}}));
}

void TestFrames::viewerPopupMenuAndColumnChoice()
{
    Viewer v;
    QCOMPARE(v.DBG->objectName(), QStringLiteral("DBG"));
    QCOMPARE(v.PopupMenu->actions(), QList<QAction*>{v.ColumnsVisibility});
    QCOMPARE(v.ColumnsVisibility->text(), QStringLiteral("Kolone..."));
    QVERIFY(v.ActionList->actions().contains(v.ColumnsVisibility));
    // Nothing to choose from without a dataset.
    v.ActionList->update();
    QVERIFY(!v.ColumnsVisibility->isEnabled());

    auto ds = sheets(1);
    db::DataSource src(ds.get());
    v.DBG->setDataSource(&src);
    v.ActionList->update();
    QVERIFY(v.ColumnsVisibility->isEnabled());
    QCOMPARE(v.DBG->settingsKey(), QStringLiteral("host::TCustomViewerForm/DBG"));
}

void TestFrames::detailFormKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("typing");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter is OK") << int(Qt::Key_Return) << false << QStringList{"ok"} << int(QDialog::Accepted);
    QTest::newRow("keypad Enter is OK") << int(Qt::Key_Enter) << false << QStringList{"ok"} << int(QDialog::Accepted);
    QTest::newRow("Esc is Cancel") << int(Qt::Key_Escape) << false << QStringList{"cancel"} << int(QDialog::Rejected);
    QTest::newRow("Enter in an edit being typed in stays there")
        << int(Qt::Key_Return) << true << QStringList{} << -1;
    QTest::newRow("Esc in an edit being typed in stays there")
        << int(Qt::Key_Escape) << true << QStringList{} << -1;
}

void TestFrames::detailFormKeys()
{
    QFETCH(int, key);
    QFETCH(bool, typing);
    QFETCH(QStringList, ran);
    QFETCH(int, result);
    auto ds = sheets(1);
    db::DataSource src(ds.get());
    Detail d;
    auto* edit = new widgets::DbEdit(d.GeneralTS);
    edit->setDataSource(&src, "docname");
    (new QVBoxLayout(d.GeneralTS))->addWidget(edit);
    d.setResult(-1);
    QVERIFY(showActive(&d));
    edit->setFocus();
    if (typing)
        QTest::keyClicks(edit, "x");
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(d.ran, ran);
    QCOMPARE(d.result(), result);
    QCOMPARE(d.isVisible(), result == -1);
}

void TestFrames::detailFormButtonsFollowTheirActions()
{
    Detail d;
    QCOMPARE(d.OKButton->text(), QStringLiteral("U redu"));
    QCOMPARE(d.ApplyButton->text(), QStringLiteral("Primeni"));
    QCOMPARE(d.CancelButton->text(), QStringLiteral("Otkaži"));
    QCOMPARE(d.PageControl->indexOf(d.GeneralTS), 0);
    QVERIFY(showActive(&d));

    d.applyEnabled = false;
    d.ActionList->update();
    QVERIFY(!d.ApplyButton->isEnabled());
    d.applyEnabled = true;
    d.ActionList->update();
    QVERIFY(d.ApplyButton->isEnabled());
    QTest::mouseClick(d.ApplyButton, Qt::LeftButton);
    QCOMPARE(d.ran, QStringList{"apply"});
    // Apply is re-evaluated when clicked: a state that turned since is honoured.
    d.applyEnabled = false;
    d.ApplyButton->click();
    QCOMPARE(d.ran, QStringList{"apply"});
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
    QCOMPARE(d.ran, (QStringList{"apply", "ok"}));
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestFrames::navigatorSearchesOnButtonAndEnter()
{
    Navigator n;
    n.SearchVLE->addRow("number");
    n.SearchVLE->addRow("comment");
    n.SetSearchProps();
    QCOMPARE(n.FindButton->text(), QStringLiteral("Traži"));
    QString statement = "SELECT 1";
    db::Params params;
    n.ParseSQL(statement, params);
    QCOMPARE(statement, QStringLiteral("SELECT 1"));
    QVERIFY(params.isEmpty());
    QVERIFY(showActive(&n));
    QCOMPARE(n.SearchVLE->currentKey(), QStringLiteral("number"));

    n.SearchVLE->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "12");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(n.searchedFor, QStringList{"12"});

    // The editor stays open on the value, and the button sees what is still
    // being typed there.
    QWidget* editor = n.SearchVLE->activeEditor();
    QVERIFY(editor);
    QCOMPARE(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "3");
    QTest::mouseClick(n.FindButton, Qt::LeftButton);
    QCOMPARE(n.searchedFor, (QStringList{"12", "123"}));
}

void TestFrames::gridAsksThroughTheHostMessageBox()
{
    auto ds = sheets(2);
    db::DataSource src(ds.get());
    MessageBoxRecorder boxes;
    boxes.answer(QMessageBox::Ok);
    Viewer v;
    v.DBG->setDataSource(&src);
    QVERIFY(showActive(&v));
    v.DBG->setFocus();
    QTest::keyClick(v.DBG, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.shown()[0].kind, host::MessageKind::Confirmation);
    QCOMPARE(boxes.texts(), QStringList{widgets::deleteRecordQuestion()});
    QCOMPARE(ds->recordCount(), 1);

    // A refused post shows as the host's error box.
    ds->edit();
    ds->field("docname").setValue(QString(30, 'x'));
    QTest::keyClick(v.DBG, Qt::Key_Up);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.shown()[1].kind, host::MessageKind::Error);
}

QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
