#include "data/SalesheetDMUnit.h"
#include "resources/SalesheetResourceString.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModuleFixture.h"
#include "support/WhenModal.h"
#include "ui/SalesheetConstraintUnit.h"
#include "ui/SalesheetMaterialEditorUnit.h"
#include "ui/SalesheetMaterialFormulaUnit.h"
#include "widgets/DbCheckBox.h"
#include "widgets/DbCtrlGrid.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"
#include "widgets/DbNavigator.h"
#include "widgets/DbText.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>

// The constraints dialog, the materials of a product and the formula editor,
// driven through their own controls; the database is checked with queries of
// the test's own.
class TestEditors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void closingSavesPendingConstraint_data();
    void closingSavesPendingConstraint();
    void materialsOfTheChosenProduct_data();
    void materialsOfTheChosenProduct();
    void navigatorDeletesWithoutAsking_data() { TestDatabase::addBackends(); }
    void navigatorDeletesWithoutAsking();
    void tabGoesThroughThePanelsBeforeTheButtons_data() { TestDatabase::addBackends(); }
    void tabGoesThroughThePanelsBeforeTheButtons();

    void formulaDialogFromMaterials_data();
    void formulaDialogFromMaterials();
    void rejectedFormulaKeepsDialogOpen_data();
    void rejectedFormulaKeepsDialogOpen();
    void askCheckBoxEditsTheFocusedCell_data() { TestDatabase::addBackends(); }
    void askCheckBoxEditsTheFocusedCell();
    void wheelStepsThroughMaterials_data();
    void wheelStepsThroughMaterials();
    void wheelHookLivesWithTheDialog();

    void insertActions_data();
    void insertActions();
    void liveResultAndErrorDetail_data();
    void liveResultAndErrorDetail();
    void okCheckReportsItsOwnError();
    void dialogSizes();
};

namespace {

constexpr qint32 kGlass = 10;   // "Staklo float 4 mm"
constexpr qint32 kProfile = 11; // "Aluminijumski profil"

bool showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

void addConstraint(ModuleFixture& f, qint32 productId, const QVariant& width = {}, const QVariant& height = {},
                   const QVariant& area = {})
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemconstraint (productid, width, height, area) "
                                       "VALUES (:p, :w, :h, :a)"),
                        {{QStringLiteral("p"), productId}, {QStringLiteral("w"), width}, {QStringLiteral("h"), height},
                         {QStringLiteral("a"), area}});
}

qint32 addMaterial(ModuleFixture& f, qint32 parentId, qint32 productId, const QString& formula, bool ask = false,
                   const QString& comment = {})
{
    f.connection().exec(QStringLiteral("INSERT INTO salesheetitemmaterial (parentid, productid, formula, ask, comment) "
                                       "VALUES (:pa, :p, :f, :a, :c)"),
                        {{QStringLiteral("pa"), parentId}, {QStringLiteral("p"), productId}, {QStringLiteral("f"), formula},
                         {QStringLiteral("a"), ask}, {QStringLiteral("c"), comment.isEmpty() ? QVariant() : QVariant(comment)}});
    return f.scalar(QStringLiteral("SELECT MAX(salesheetitemmaterialid) FROM salesheetitemmaterial")).toInt();
}

QString formulaOf(ModuleFixture& f, qint32 materialId)
{
    return f.scalar(QStringLiteral("SELECT formula FROM salesheetitemmaterial WHERE salesheetitemmaterialid = :id"),
                    {{QStringLiteral("id"), materialId}})
        .toString();
}

void openConstraints(ModuleFixture& f)
{
    f.dm->ConstraintZQ->setConnection(&f.connection());
    f.dm->ConstraintZQ->open();
}

void openMaterials(ModuleFixture& f, qint32 parentId)
{
    db::Query* q = f.dm->MaterialZQ;
    if (q->isActive())
        q->close();
    q->setConnection(&f.connection());
    q->setParam(QStringLiteral("masterid"), parentId);
    q->open();
}

// The panel of the constraints dialog that shows the product, after making it current.
QWidget* panelOf(TConstraintsFrm& form, ModuleFixture& f, qint32 productId)
{
    if (!f.dm->ConstraintZQ->locate(QStringLiteral("productid"), productId))
        return nullptr;
    return form.ConstrDBCtrlG->panel(f.dm->ConstraintZQ->recNo() - form.ConstrDBCtrlG->topRow());
}

QStringList materialNames(const TSalesheetDM& dm)
{
    QStringList out;
    const db::DataSet& q = *dm.MaterialZQ;
    for (int row = 0; row < q.recordCount(); ++row)
        out << q.valueAt(row, dm.MaterialZQmaterialname->index()).toString();
    return out;
}

void sendWheel(QWidget* target, QPoint angle)
{
    const QPointF at = QPointF(target->rect().center());
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

void TestEditors::initTestCase()
{
    // Results show with the user's decimal comma; formulas keep their point.
    QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
}

void TestEditors::closingSavesPendingConstraint_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("how");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: Zatvori while typing", qPrintable(backend)) << backend << QStringLiteral("button");
        QTest::addRow("%s: Esc after Enter", qPrintable(backend)) << backend << QStringLiteral("escape");
        QTest::addRow("%s: closed while typing", qPrintable(backend)) << backend << QStringLiteral("close");
    }
}

void TestEditors::closingSavesPendingConstraint()
{
    QFETCH(QString, backend);
    QFETCH(QString, how);
    ModuleFixture f(backend);
    addConstraint(f, kGlass, 40, 30, 0.5);
    addConstraint(f, kProfile);
    openConstraints(f);

    TConstraintsFrm form;
    QVERIFY(showActive(&form));
    QWidget* panel = panelOf(form, f, kProfile);
    QVERIFY(panel);
    QCOMPARE(panel->findChild<widgets::DbText*>(QStringLiteral("ItemNameDBT"))->text(), QStringLiteral("Aluminijumski profil"));
    auto* width = panel->findChild<widgets::DbEdit*>(QStringLiteral("WidthDBE"));
    width->setFocus();
    QTest::keyClicks(width, QStringLiteral("120"));
    QCOMPARE(f.dm->ConstraintZQ->state(), db::DataSet::State::Edit);

    if (how == QLatin1String("button")) {
        QTest::mouseClick(form.CloseBtn, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(width, Qt::Key_Return);
        QTest::keyClick(width, Qt::Key_Escape);
    } else {
        form.close();
    }

    QVERIFY(!form.isVisible());
    QVERIFY(f.dm->ConstraintZQ->isBrowsing());
    QCOMPARE(f.scalar(QStringLiteral("SELECT width FROM salesheetitemconstraint WHERE productid = 11")).toDouble(), 120.0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT width FROM salesheetitemconstraint WHERE productid = 10")).toDouble(), 40.0);
}

void TestEditors::materialsOfTheChosenProduct_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("how");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: Materijal... button", qPrintable(backend)) << backend << QStringLiteral("button");
        QTest::addRow("%s: double-click on the panel", qPrintable(backend)) << backend << QStringLiteral("panel");
        QTest::addRow("%s: double-click on the name", qPrintable(backend)) << backend << QStringLiteral("ItemNameDBT");
        QTest::addRow("%s: double-click on a label", qPrintable(backend)) << backend << QStringLiteral("AreaLabel");
    }
}

void TestEditors::materialsOfTheChosenProduct()
{
    QFETCH(QString, backend);
    QFETCH(QString, how);
    ModuleFixture f(backend);
    addConstraint(f, kGlass);
    addConstraint(f, kProfile);
    addMaterial(f, kGlass, kProfile, QStringLiteral("{KOLICINA}*2"));
    addMaterial(f, kProfile, kGlass, QStringLiteral("{ŠIRINA}"));
    addMaterial(f, kProfile, kProfile, QStringLiteral("1"));
    openConstraints(f);

    TConstraintsFrm form;
    QVERIFY(showActive(&form));
    // The first panel is current; the user goes for the second product.
    QWidget* panel = panelOf(form, f, kProfile);
    QVERIFY(panel);
    f.dm->ConstraintZQ->first();

    QString caption;
    QStringList names;
    QList<qint64> parents;
    WhenModal<TMaterialsEditorFrm> inspect([&](TMaterialsEditorFrm* editor) {
        caption = editor->windowTitle();
        names = materialNames(*f.dm);
        for (int row = 0; row < f.dm->MaterialZQ->recordCount(); ++row)
            parents << f.dm->MaterialZQ->valueAt(row, f.dm->MaterialZQparentid->index()).toLongLong();
        QTest::mouseClick(editor->CloseButton, Qt::LeftButton);
    });
    if (how == QLatin1String("button")) {
        QVERIFY(f.dm->ConstraintZQ->locate(QStringLiteral("productid"), kProfile));
        QTest::mouseClick(form.EditButton, Qt::LeftButton);
    } else if (how == QLatin1String("panel")) {
        QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(panel->width() - 4, panel->height() - 4));
    } else {
        auto* child = panel->findChild<QLabel*>(how);
        QVERIFY(child);
        QTest::mouseDClick(child, Qt::LeftButton, {}, child->rect().center());
    }

    QVERIFY(inspect.seen());
    QCOMPARE(caption, QStringLiteral("Materijalni [Aluminijumski profil]"));
    QCOMPARE(names, (QStringList{QStringLiteral("Staklo float 4 mm"), QStringLiteral("Aluminijumski profil")}));
    QCOMPARE(parents, (QList<qint64>{kProfile, kProfile}));
}

void TestEditors::navigatorDeletesWithoutAsking()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    addConstraint(f, kGlass);
    addConstraint(f, kProfile);
    addMaterial(f, kGlass, kProfile, QStringLiteral("1"));
    addMaterial(f, kProfile, kGlass, QStringLiteral("2"));
    openConstraints(f);
    MessageBoxRecorder boxes;

    TConstraintsFrm form;
    QVERIFY(showActive(&form));
    QVERIFY(f.dm->ConstraintZQ->locate(QStringLiteral("productid"), kGlass));
    QTest::mouseClick(form.ConstraintDBN->button(widgets::DbNavigator::Delete), Qt::LeftButton);

    QCOMPARE(boxes.count(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemconstraint WHERE productid = 10")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial WHERE parentid = 10")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial WHERE parentid = 11")).toInt(), 1);
    QCOMPARE(form.ConstrDBCtrlG->panel(0)->findChild<widgets::DbText*>(QStringLiteral("ItemNameDBT"))->text(),
             QStringLiteral("Aluminijumski profil"));
    QVERIFY(!form.ConstrDBCtrlG->panel(1)->isVisible());
}

void TestEditors::tabGoesThroughThePanelsBeforeTheButtons()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    addConstraint(f, kGlass, 40, 30, 0.5);
    addConstraint(f, kProfile);
    openConstraints(f);

    TConstraintsFrm form;
    QVERIFY(showActive(&form));
    QList<QWidget*> expected{form.ConstrDBCtrlG};
    for (const qint32 product : {kGlass, kProfile}) {
        QWidget* panel = panelOf(form, f, product);
        QVERIFY(panel);
        for (const char* edit : {"WidthDBE", "HeightDBE", "AreaDBE"})
            expected << panel->findChild<widgets::DbEdit*>(QString::fromLatin1(edit));
    }
    expected << form.EditButton << form.CloseBtn;

    QList<QWidget*> order;
    QWidget* w = form.ConstrDBCtrlG;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&form))
            order << w;
        w = w->nextInFocusChain();
    } while (w != form.ConstrDBCtrlG);
    QCOMPARE(order, expected);
}

void TestEditors::formulaDialogFromMaterials_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("stored");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: cancelled", qPrintable(backend)) << backend << false << QStringLiteral("{KOLICINA}*2");
        QTest::addRow("%s: confirmed", qPrintable(backend)) << backend << true << QStringLiteral("UPPER[{ŠIRINA}*3]+1");
    }
}

void TestEditors::formulaDialogFromMaterials()
{
    QFETCH(QString, backend);
    QFETCH(bool, confirm);
    QFETCH(QString, stored);
    ModuleFixture f(backend);
    addConstraint(f, kGlass);
    addMaterial(f, kGlass, kGlass, QStringLiteral("1"));
    // The same material twice under one product: one formula for both rows.
    const qint32 first = addMaterial(f, kGlass, kProfile, QStringLiteral("{KOLICINA}*2"));
    const qint32 second = addMaterial(f, kGlass, kProfile, QStringLiteral("{KOLICINA}*2"));
    openMaterials(f, kGlass);
    QVERIFY(f.dm->MaterialZQ->locate(QStringLiteral("salesheetitemmaterialid"), first));

    TMaterialsEditorFrm editor;
    QVERIFY(showActive(&editor));
    QString shown;
    WhenModal<TMaterialsFormulaFrm> edit([&](TMaterialsFormulaFrm* dialog) {
        shown = dialog->FormulaMemo->toPlainText();
        dialog->FormulaMemo->setPlainText(QStringLiteral("UPPER[{ŠIRINA}*3]+1"));
        // Another workstation changes the list meanwhile; the refresh shows it.
        f.connection().exec(QStringLiteral("UPDATE salesheetitemmaterial SET comment = 'drugi' WHERE salesheetitemmaterialid = :id"),
                            {{QStringLiteral("id"), first}});
        QTest::mouseClick(confirm ? dialog->OKButton : dialog->CancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(editor.FormulaButton, Qt::LeftButton);

    QVERIFY(edit.seen());
    QCOMPARE(shown, QStringLiteral("{KOLICINA}*2"));
    QCOMPARE(formulaOf(f, first), stored);
    QCOMPARE(formulaOf(f, second), stored);
    QCOMPARE(f.dm->MaterialZQsalesheetitemmaterialid->asInteger(), first);
    QCOMPARE(f.dm->MaterialZQcomment->asString(), QStringLiteral("drugi"));
    QCOMPARE(f.dm->MaterialZQformula->asString(), stored);
}

void TestEditors::rejectedFormulaKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("invalid");
    QTest::addColumn<QString>("detail");
    for (const QString& backend : TestDatabase::backends()) {
        QTest::addRow("%s: UPPER without ]", qPrintable(backend)) << backend << QStringLiteral("UPPER[{ŠIRINA}") << QStringLiteral("UPPER");
        QTest::addRow("%s: threshold is a variable", qPrintable(backend))
            << backend << QStringLiteral("CUSTOMROUND[{KOLICINA};{VISINA}]") << QStringLiteral("CUSTOMROUND");
        QTest::addRow("%s: no value for 1", qPrintable(backend))
            << backend << QStringLiteral("RANGES([{KOLICINA}],[0.5],[4])") << QStringLiteral("RANGES");
        QTest::addRow("%s: dangling operator", qPrintable(backend))
            << backend << QStringLiteral("{KOLICINA}*") << QStringLiteral("izraz nije završen na kraju formule");
        QTest::addRow("%s: small š", qPrintable(backend))
            << backend << QStringLiteral("{površina}*2")
            << QStringLiteral("nepoznata promenljiva (piše se „{POVRŠINA}“) na poziciji 1: „{površina}“");
    }
}

void TestEditors::rejectedFormulaKeepsDialogOpen()
{
    QFETCH(QString, backend);
    QFETCH(QString, invalid);
    QFETCH(QString, detail);
    ModuleFixture f(backend);
    addConstraint(f, kGlass);
    const qint32 material = addMaterial(f, kGlass, kProfile, QStringLiteral("1"));
    openMaterials(f, kGlass);
    MessageBoxRecorder boxes;

    TMaterialsEditorFrm editor;
    QVERIFY(showActive(&editor));
    bool stayedOpen = false;
    QString storedMeanwhile, errorDetail;
    WhenModal<TMaterialsFormulaFrm> edit([&](TMaterialsFormulaFrm* dialog) {
        dialog->FormulaMemo->setPlainText(invalid);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        storedMeanwhile = formulaOf(f, material);
        errorDetail = dialog->lastError();
        dialog->FormulaMemo->setPlainText(QStringLiteral("{KOLICINA}*2"));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(editor.FormulaButton, Qt::LeftButton);

    QVERIFY(edit.seen());
    QVERIFY(stayedOpen);
    QCOMPARE(storedMeanwhile, QStringLiteral("1"));
    // The box says what is wrong and where, in the formula as typed.
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(boxes.texts().first().startsWith(_INVALID_FORMULA + QStringLiteral(": ")), qPrintable(boxes.texts().first()));
    QVERIFY2(boxes.texts().first().contains(detail), qPrintable(boxes.texts().first()));
    QCOMPARE(boxes.shown().first().kind, host::MessageKind::Error);
    QCOMPARE(boxes.shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(errorDetail.startsWith(_FORMULA_CHECK_ERROR.arg(QString())), qPrintable(errorDetail));
    QVERIFY2(errorDetail.size() > _FORMULA_CHECK_ERROR.arg(QString()).size(), qPrintable(errorDetail));
    QVERIFY2(errorDetail.contains(detail), qPrintable(errorDetail));
    QCOMPARE(formulaOf(f, material), QStringLiteral("{KOLICINA}*2"));
}

void TestEditors::askCheckBoxEditsTheFocusedCell()
{
    QFETCH(QString, backend);
    ModuleFixture f(backend);
    addConstraint(f, kGlass);
    const qint32 first = addMaterial(f, kGlass, kProfile, QStringLiteral("1"));
    addMaterial(f, kGlass, kGlass, QStringLiteral("2"), true);
    openMaterials(f, kGlass);

    TMaterialsEditorFrm editor;
    QVERIFY(showActive(&editor));
    widgets::DbGrid* grid = editor.FormulaDBG;
    QVERIFY(!editor.DBCheckBox1->isVisible());
    const int askColumn = grid->columnOf(QStringLiteral("ask"));
    const QModelIndex askCell = grid->model()->index(0, askColumn);
    grid->setFocus();
    grid->setCurrentIndex(askCell);
    grid->viewport()->repaint();
    QVERIFY(editor.DBCheckBox1->isVisible());
    QCOMPARE(editor.DBCheckBox1->geometry(), grid->visualRect(askCell));
    QVERIFY(!editor.DBCheckBox1->isChecked());

    QTest::mouseClick(editor.DBCheckBox1, Qt::LeftButton);
    QVERIFY(editor.DBCheckBox1->isChecked());
    QCOMPARE(editor.DBCheckBox1->text(), QStringLiteral("Da"));
    QCOMPARE(f.dm->MaterialZQ->state(), db::DataSet::State::Edit);

    // The second row's box follows that record; moving there posts the first.
    QTest::keyClick(grid, Qt::Key_Down);
    grid->viewport()->repaint();
    QCOMPARE(editor.DBCheckBox1->geometry(), grid->visualRect(grid->model()->index(1, askColumn)));
    QVERIFY(editor.DBCheckBox1->isChecked());
    QCOMPARE(f.scalar(QStringLiteral("SELECT ask FROM salesheetitemmaterial WHERE salesheetitemmaterialid = :id"),
                      {{QStringLiteral("id"), first}})
                 .toBool(),
             true);
    QTest::keyClick(grid, Qt::Key_Space);
    QVERIFY(!editor.DBCheckBox1->isChecked());
    QCOMPARE(editor.DBCheckBox1->text(), QStringLiteral("Ne"));

    grid->setCurrentIndex(grid->model()->index(1, grid->columnOf(QStringLiteral("comment"))));
    QVERIFY(!editor.DBCheckBox1->isVisible());
}

void TestEditors::wheelStepsThroughMaterials_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("expectedRow");
    for (const QString& backend : TestDatabase::backends()) {
        const QByteArray name = backend.toUtf8();
        const char* b = name.constData();
        QTest::addRow("%s: one notch up", b) << backend << 2 << QPoint(0, 120) << 1;
        QTest::addRow("%s: one notch down", b) << backend << 1 << QPoint(0, -120) << 2;
        QTest::addRow("%s: a large delta is still one key", b) << backend << 0 << QPoint(0, -240) << 1;
        QTest::addRow("%s: no delta counts as down", b) << backend << 0 << QPoint(0, 0) << 1;
        QTest::addRow("%s: sideways counts as down", b) << backend << 1 << QPoint(120, 0) << 2;
    }
}

void TestEditors::wheelStepsThroughMaterials()
{
    QFETCH(QString, backend);
    QFETCH(int, startRow);
    QFETCH(QPoint, angle);
    QFETCH(int, expectedRow);
    ModuleFixture f(backend);
    addConstraint(f, kGlass);
    for (int i = 0; i < 3; ++i)
        addMaterial(f, kGlass, kProfile, QString::number(i));
    openMaterials(f, kGlass);

    TMaterialsEditorFrm editor;
    QVERIFY(showActive(&editor));
    editor.FormulaDBG->setFocus();
    f.dm->MaterialZQ->setRecNo(startRow);
    sendWheel(editor.FormulaDBG->viewport(), angle);
    QCOMPARE(f.dm->MaterialZQ->recNo(), expectedRow);
    QCOMPARE(editor.FormulaDBG->currentIndex().row(), expectedRow);
    QVERIFY(f.dm->MaterialZQ->isBrowsing());
}

void TestEditors::wheelHookLivesWithTheDialog()
{
    // A widget that counts the keys it is given instead of the wheel.
    class KeyCounter : public QWidget {
    public:
        QList<int> keys;
        int wheels = 0;

    protected:
        void keyPressEvent(QKeyEvent* e) override { keys << e->key(); }
        void wheelEvent(QWheelEvent*) override { ++wheels; }
    };
    TSalesheetDM dm;
    SalesheetDM = &dm;
    KeyCounter target;
    {
        TMaterialsEditorFrm editor;
        sendWheel(&target, QPoint(0, 120));
        sendWheel(&target, QPoint(0, -120));
    }
    sendWheel(&target, QPoint(0, -120));
    SalesheetDM = nullptr;
    QCOMPARE(target.keys, (QList<int>{Qt::Key_Up, Qt::Key_Down}));
    QCOMPARE(target.wheels, 1);
}

void TestEditors::insertActions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    const QString f = QStringLiteral("2*{KOLICINA}+1");
    QTest::newRow("Opseg replaces the selection") << f << 2 << 12 << QStringLiteral("InsertRanges") << QStringLiteral("2*RANGES([],[],[;])+1") << 19;
    QTest::newRow("Opseg over a selection made backwards") << f << 12 << 2 << QStringLiteral("InsertRanges") << QStringLiteral("2*RANGES([],[],[;])+1") << 19;
    QTest::newRow("Širina into an empty memo") << QString() << 0 << 0 << QStringLiteral("InsertWidth") << QStringLiteral("{ŠIRINA}") << 8;
    QTest::newRow("Visina at the caret") << f << 2 << 2 << QStringLiteral("InsertHeight") << QStringLiteral("2*{VISINA}{KOLICINA}+1") << 10;
    QTest::newRow("Površina at the end") << f << 14 << 14 << QStringLiteral("InsertArea") << QStringLiteral("2*{KOLICINA}+1{POVRŠINA}") << 24;
    QTest::newRow("Količina with a plain C") << QStringLiteral("1+") << 2 << 2 << QStringLiteral("InsertQuantity") << QStringLiteral("1+{KOLICINA}") << 12;
    QTest::newRow("Zaokruživanje replaces all") << f << 0 << 14 << QStringLiteral("InsertRound") << QStringLiteral("CUSTOMROUND[;]") << 14;
    QTest::newRow("Veći br. at the start") << f << 0 << 0 << QStringLiteral("InsertUpper") << QStringLiteral("UPPER[]2*{KOLICINA}+1") << 7;
}

void TestEditors::insertActions()
{
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    TSalesheetDM dm;
    SalesheetDM = &dm;
    {
        TMaterialsFormulaFrm dialog;
        QVERIFY(showActive(&dialog));
        dialog.FormulaMemo->setPlainText(text);
        QTextCursor cursor = dialog.FormulaMemo->textCursor();
        cursor.setPosition(selectFrom);
        cursor.setPosition(selectTo, QTextCursor::KeepAnchor);
        dialog.FormulaMemo->setTextCursor(cursor);
        dialog.OKButton->setFocus();

        auto* button = dialog.findChild<QPushButton*>(action + QStringLiteral("Button"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);

        QCOMPARE(dialog.FormulaMemo->toPlainText(), expected);
        QCOMPARE(dialog.FormulaMemo->textCursor().position(), caret);
        QVERIFY(!dialog.FormulaMemo->textCursor().hasSelection());
        QCOMPARE(QApplication::focusWidget(), dialog.FormulaMemo);
    }
    SalesheetDM = nullptr;
}

void TestEditors::liveResultAndErrorDetail_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");
    const QString none = _FORMULA_SAMPLE_NO_RESULT;
    QTest::newRow("dimensions in metres") << QStringLiteral("{ŠIRINA}*{VISINA}*{KOLICINA}") << 120.0 << 50.0 << 2.0 << QStringLiteral("Rezultat: 1,2") << QString();
    QTest::newRow("area of one piece") << QStringLiteral("{POVRŠINA}*{KOLICINA}") << 200.0 << 150.0 << 3.0 << QStringLiteral("Rezultat: 9") << QString();
    QTest::newRow("UPPER") << QStringLiteral("UPPER[{ŠIRINA}*3]+1") << 150.0 << 100.0 << 1.0 << QStringLiteral("Rezultat: 6") << QString();
    QTest::newRow("RANGES by the width") << QStringLiteral("RANGES([{ŠIRINA}],[1;2],[4;6;8])*{KOLICINA}") << 150.0 << 10.0 << 3.0
                                         << QStringLiteral("Rezultat: 18") << QString();
    QTest::newRow("empty formula") << QString() << 100.0 << 100.0 << 1.0 << QStringLiteral("Rezultat: 0") << QString();
    QTest::newRow("UPPER without ]") << QStringLiteral("UPPER[{ŠIRINA}") << 100.0 << 100.0 << 1.0 << none << QStringLiteral("UPPER");
    QTest::newRow("no third value") << QStringLiteral("RANGES([{KOLICINA}],[1;2],[4;6])") << 100.0 << 100.0 << 3.0 << none
                                    << QStringLiteral("komandi RANGES nedostaje vrednost br. 3 na poziciji 27: „[4;6]“");
    QTest::newRow("small š in the live line") << QStringLiteral("{površina}*2") << 100.0 << 100.0 << 1.0 << none
                                              << QStringLiteral("nepoznata promenljiva (piše se „{POVRŠINA}“) na poziciji 1: „{površina}“");
    QTest::newRow("bound that is no number") << QStringLiteral("RANGES([{KOLICINA}],[1;ABC],[4;6;8])") << 100.0 << 100.0 << 2.0 << none
                                             << QStringLiteral("ABC");
}

void TestEditors::liveResultAndErrorDetail()
{
    QFETCH(QString, formula);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, quantity);
    QFETCH(QString, result);
    QFETCH(QString, error);
    TSalesheetDM dm;
    SalesheetDM = &dm;
    {
        TMaterialsFormulaFrm dialog;
        QVERIFY(showActive(&dialog));
        // A wrong text first, so that every row shows the result replacing an error.
        dialog.FormulaMemo->setFocus();
        QTest::keyClicks(dialog.FormulaMemo, QStringLiteral("2*"));
        QVERIFY(!dialog.lastError().isEmpty());
        dialog.SampleWidthEdit->setValue(width);
        dialog.SampleHeightEdit->setValue(height);
        dialog.SampleQuantityEdit->setValue(quantity);
        dialog.FormulaMemo->setPlainText(formula);

        QCOMPARE(dialog.ResultLabel->text(), result);
        if (error.isEmpty()) {
            QCOMPARE(dialog.lastError(), QString());
            QCOMPARE(dialog.ErrorLabel->text(), QString());
        } else {
            QVERIFY2(dialog.lastError().contains(error), qPrintable(dialog.lastError()));
            QCOMPARE(dialog.ErrorLabel->toolTip(), dialog.lastError());
            QVERIFY(!dialog.ErrorLabel->text().isEmpty());
        }
    }
    SalesheetDM = nullptr;
}

void TestEditors::okCheckReportsItsOwnError()
{
    // Valid for the sample, invalid with every input 1: OK is refused all the same.
    TSalesheetDM dm;
    SalesheetDM = &dm;
    MessageBoxRecorder boxes;
    {
        TMaterialsFormulaFrm dialog;
        QVERIFY(showActive(&dialog));
        dialog.SampleQuantityEdit->setValue(0.25);
        dialog.FormulaMemo->setPlainText(QStringLiteral("RANGES([{KOLICINA}],[0.5],[4])"));
        QCOMPARE(dialog.ResultLabel->text(), QStringLiteral("Rezultat: 4"));
        QCOMPARE(dialog.lastError(), QString());

        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        const QString problem = QStringLiteral("komandi RANGES nedostaje vrednost br. 2 na poziciji 27: „[4]“");
        QCOMPARE(boxes.texts(), QStringList{_INVALID_FORMULA + QStringLiteral(": ") + problem});
        QCOMPARE(dialog.lastError(), _FORMULA_CHECK_ERROR.arg(problem));

        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(boxes.count(), 1);
    }
    SalesheetDM = nullptr;
}

QTEST_MAIN(TestEditors)

// The formula dialog opens, and stays at its smallest, with every button,
// sample value and the result readable; the constraints dialog's height is
// the user's to choose, its width is fixed.
void TestEditors::dialogSizes()
{
    ModuleFixture f(QStringLiteral("sqlite"));
    QVERIFY2(f.database.isOpen(), qPrintable(f.database.error()));
    const auto readable = [](QDialog& dialog) {
        QStringList cut;
        for (const QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->isVisible() && b->width() < b->sizeHint().width())
                cut << b->text();
        for (const QDoubleSpinBox* e : dialog.findChildren<QDoubleSpinBox*>())
            if (e->width() < e->minimumSizeHint().width())
                cut << e->objectName();
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty() && l->objectName() != QLatin1String("ErrorLabel")
                && l->width() < l->fontMetrics().horizontalAdvance(l->text()))
                cut << l->text();
        return cut;
    };
    {
        TMaterialsFormulaFrm dialog;
        dialog.FormulaMemo->setPlainText(QStringLiteral("UPPER[{ŠIRINA}*3]+1"));
        QVERIFY(showActive(&dialog));
        QVERIFY(dialog.width() >= 580);
        QCOMPARE(readable(dialog), QStringList());
        dialog.resize(dialog.minimumSize());
        QTRY_COMPARE(dialog.size(), dialog.minimumSize());
        QVERIFY(dialog.minimumWidth() >= 337 && dialog.minimumHeight() >= 226);
        QCOMPARE(readable(dialog), QStringList());
    }
    openConstraints(f);
    TConstraintsFrm constraints;
    QVERIFY(showActive(&constraints));
    QCOMPARE(constraints.width(), 417);
    const int first = constraints.height();
    constraints.resize(417, first + 170);
    QTRY_COMPARE(constraints.height(), first + 170);
    QCOMPARE(constraints.width(), 417);
    QVERIFY(constraints.maximumHeight() > first + 170);
}

#include "tst_editors.moc"
