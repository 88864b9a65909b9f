#include "ui/SalesheetViewerUnit.h"

#include "data/SalesheetDMUnit.h"
#include "db/Error.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "resources/SalesheetResourceString.h"
#include "ui/CuttingPlanDialog.h"
#include "ui/SalesheetColorPresetUnit.h"
#include "ui/SalesheetConstraintUnit.h"
#include "ui/SalesheetDetailUnit.h"
#include "ui/SalesheetErrandListUnit.h"
#include "data/SheetExport.h"
#include "ui/SalesheetOptionsUnit.h"

#include <QAction>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QToolBar>
#include <functional>

namespace {

// The frame's seven pictures, drawn rather than shipped: 0 add, 1 edit,
// 2 delete, 3 search, 4 colours, 5 constraints, 6 options.
QIcon drawIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return QIcon(pm);
}

QVector<QIcon> frameImages()
{
    const QColor outline(60, 60, 60);
    return {
        drawIcon([](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(46, 139, 87));
            p.drawRoundedRect(QRectF(6, 1.5, 4, 13), 1, 1);
            p.drawRoundedRect(QRectF(1.5, 6, 13, 4), 1, 1);
        }),
        drawIcon([&](QPainter& p) {
            p.translate(8, 8);
            p.rotate(45);
            p.setPen(QPen(outline, 1));
            p.setBrush(QColor(240, 190, 60));
            p.drawRect(QRectF(-2.5, -7, 5, 10));
            p.setBrush(QColor(230, 120, 120));
            p.drawRect(QRectF(-2.5, -7.5, 5, 2));
            QPainterPath tip;
            tip.moveTo(-2.5, 3);
            tip.lineTo(2.5, 3);
            tip.lineTo(0, 7.5);
            tip.closeSubpath();
            p.setBrush(QColor(250, 230, 190));
            p.drawPath(tip);
        }),
        drawIcon([](QPainter& p) {
            p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
            p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        }),
        drawIcon([&](QPainter& p) {
            p.setPen(QPen(outline, 1.6));
            p.setBrush(QColor(200, 225, 245));
            p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
            p.setPen(QPen(outline, 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        }),
        drawIcon([&](QPainter& p) {
            p.setPen(QPen(outline, 0.8));
            const QColor swatches[] = {QColor(220, 60, 50), QColor(60, 160, 70), QColor(50, 100, 210), QColor(240, 200, 40)};
            for (int i = 0; i < 4; ++i) {
                p.setBrush(swatches[i]);
                p.drawRect(QRectF(1.5 + (i % 2) * 7, 1.5 + (i / 2) * 7, 6, 6));
            }
        }),
        drawIcon([&](QPainter& p) {
            // A pane with its minimum width and height measured off.
            p.setPen(QPen(outline, 1));
            p.setBrush(QColor(170, 210, 240));
            p.drawRect(QRectF(4.5, 1.5, 10, 10));
            p.setPen(QPen(QColor(200, 60, 40), 1));
            p.drawLine(QPointF(4.5, 14), QPointF(14.5, 14));
            p.drawLine(QPointF(4.5, 12.5), QPointF(4.5, 15.5));
            p.drawLine(QPointF(14.5, 12.5), QPointF(14.5, 15.5));
            p.drawLine(QPointF(2, 1.5), QPointF(2, 11.5));
            p.drawLine(QPointF(0.5, 1.5), QPointF(3.5, 1.5));
            p.drawLine(QPointF(0.5, 11.5), QPointF(3.5, 11.5));
        }),
        drawIcon([&](QPainter& p) {
            p.translate(8, 8);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(110, 110, 120));
            for (int i = 0; i < 8; ++i) {
                p.drawRect(QRectF(-1.5, -7.5, 3, 4));
                p.rotate(45);
            }
            p.drawEllipse(QRectF(-5.5, -5.5, 11, 11));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(-2.2, -2.2, 4.4, 4.4));
        }),
    };
}

// What the data module refuses reaches the user here, at the frame's edge.
template <class F>
void guarded(F&& f)
{
    try {
        f();
    } catch (const db::Error& e) {
        host::ShowError(e.message());
    }
}

db::Query& sheets()
{
    return *SalesheetDM->SalesheetZQ;
}

void openIfClosed(db::Query& query)
{
    if (query.isActive())
        return;
    query.setConnection(SalesheetDM->connection());
    query.open();
}

} // namespace

TSalesheetViewerForm::TSalesheetViewerForm(QWidget* owner) : host::TCustomViewerForm(owner)
{
    host::help::setContext(this, host::help::SalesheetList);
    ImageList = frameImages();

    SalesheetAdd = makeAction("SalesheetAdd", _SALESHEET_ADD, 0, {QKeySequence(Qt::CTRL | Qt::Key_Insert)},
                              &TSalesheetViewerForm::SalesheetAddExecute);
    SalesheetEdit = makeAction("SalesheetEdit", _SALESHEET_EDIT, 1,
                               {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                               &TSalesheetViewerForm::SalesheetEditExecute);
    SalesheetDelete = makeAction("SalesheetDelete", _SALESHEET_DELETE, 2, {QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                                 &TSalesheetViewerForm::SalesheetDeleteExecute);
    SalesheetConstraints = makeAction("SalesheetConstraints", _SALESHEET_CONSTRAINTS, 5, {QKeySequence(Qt::CTRL | Qt::Key_O)},
                                      &TSalesheetViewerForm::SalesheetConstraintsExecute);
    SalesheetOptionsAction = makeAction("SalesheetOptionsAction", _SALESHEET_OPTIONS, 6, {},
                                        &TSalesheetViewerForm::SalesheetOptionsActionExecute);
    SalesheetColorsAction = makeAction("SalesheetColorsAction", _SALESHEET_COLORS, 4, {},
                                       &TSalesheetViewerForm::SalesheetColorsActionExecute);
    SalesheetErrandsAction = makeAction("SalesheetErrandsAction", QStringLiteral("Radni nalozi..."), -1, {},
                                        &TSalesheetViewerForm::SalesheetErrandsActionExecute);
    SalesheetExportAction = makeAction("SalesheetExportAction", QStringLiteral("Izvoz u CSV..."), -1, {},
                                       &TSalesheetViewerForm::SalesheetExportActionExecute);
    SalesheetCuttingAction = makeAction("SalesheetCuttingAction", QStringLiteral("Plan sečenja..."), -1, {},
                                        &TSalesheetViewerForm::SalesheetCuttingActionExecute);

    ActionTB->setIconSize(QSize(16, 16));
    ActionTB->addAction(SalesheetAdd);
    ActionTB->addAction(SalesheetEdit);
    ActionTB->addAction(SalesheetDelete);
    auto* gap = new QFrame(ActionTB);
    gap->setObjectName(QStringLiteral("ActionTBSeparator"));
    gap->setFrameShape(QFrame::VLine);
    gap->setFrameShadow(QFrame::Sunken);
    gap->setFixedWidth(8);
    ActionTB->addWidget(gap);
    ActionTB->addAction(SalesheetConstraints);
    // Short captions get the tool bar's button width; longer ones their own.
    for (QAction* a : {SalesheetAdd, SalesheetEdit, SalesheetDelete, SalesheetConstraints})
        if (QWidget* button = ActionTB->widgetForAction(a))
            button->setMinimumWidth(80);

    PopupMenu->insertActions(ColumnsVisibility, {SalesheetAdd, SalesheetEdit, SalesheetDelete});
    PopupMenu->insertSeparator(ColumnsVisibility);
    PopupMenu->insertAction(ColumnsVisibility, SalesheetConstraints);
    PopupMenu->insertSeparator(ColumnsVisibility);
    PopupMenu->insertAction(ColumnsVisibility, SalesheetCuttingAction);
    PopupMenu->insertSeparator(ColumnsVisibility);

    // The list is edited on the detail form only.
    DBG->setReadOnly(true);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several sheets are chosen with Ctrl and Shift, to plan their cutting together.
    DBG->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBG->addColumn(QStringLiteral("documentdate"));
    DBG->addColumn(QStringLiteral("docname"), {}, 80);
    DBG->addColumn(QStringLiteral("responsibleperson"), {}, 80);
    DBG->addColumn(QStringLiteral("status"), {}, 80);
    DBG->addColumn(QStringLiteral("closedbyperson"), {}, 80);
    DBG->addColumn(QStringLiteral("partnername"), {}, 80);
    DBG->addColumn(QStringLiteral("advpayment"), {}, 80);
    DBG->addColumn(QStringLiteral("comment"), {}, 120);
    // Every column keeps its width, the comment's 120 pixels included.
    DBG->horizontalHeader()->setStretchLastSection(false);
    DBG->setDataSource(SalesheetDM->SalesheetDS);
    // The grid marks only the cell when the current record moves under it;
    // the list marks the whole row, as a click does.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, DBG, [this](const QModelIndex& current) {
        // With Ctrl or Shift held the click itself extends the selection.
        if (current.isValid() && !(QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            DBG->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

QAction* TSalesheetViewerForm::makeAction(const char* name, const QString& caption, int image,
                                          const QList<QKeySequence>& shortcuts, void (TSalesheetViewerForm::*execute)())
{
    auto* action = new QAction(ImageList.value(image), caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(shortcuts);
    // Active while the focus is in the list, not in the search panel beside it.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    ActionList->addAction(action);
    connect(action, &QAction::triggered, this, [this, execute] { (this->*execute)(); });
    return action;
}

void TSalesheetViewerForm::DBGDblClick(int row, int column)
{
    host::TCustomViewerForm::DBGDblClick(row, column);
    if (row != 0)
        SalesheetEdit->trigger();
}

void TSalesheetViewerForm::SalesheetAddExecute()
{
    guarded([this] {
        openIfClosed(sheets());
        sheets().append();
        SalesheetEdit->trigger();
    });
}

void TSalesheetViewerForm::SalesheetEditExecute()
{
    guarded([this] {
        if (!sheets().isActive() || sheets().isEmpty())
            return;
        // The options and constraints are held only while the form is open,
        // however it ends.
        const auto unload = qScopeGuard([] { SalesheetDM->UnLoadOptions(); });
        SalesheetDM->LoadOptions();
        // The form frees itself as it closes.
        auto* form = new TSalesheetDetailForm(this);
        form->exec();
    });
}

void TSalesheetViewerForm::SalesheetDeleteExecute()
{
    guarded([] {
        if (sheets().isActive() && !sheets().isEmpty())
            sheets().remove();
    });
}

void TSalesheetViewerForm::SalesheetConstraintsExecute()
{
    guarded([this] {
        openIfClosed(*SalesheetDM->ConstraintZQ);
        TConstraintsFrm dialog(this);
        dialog.exec();
    });
}

void TSalesheetViewerForm::SalesheetOptionsActionExecute()
{
    guarded([] {
        TOptionsForm dialog;
        dialog.exec();
    });
}

void TSalesheetViewerForm::SalesheetColorsActionExecute()
{
    guarded([this] {
        TSalesheetColorDlg dialog(this);
        dialog.exec();
    });
}

void TSalesheetViewerForm::SalesheetErrandsActionExecute()
{
    guarded([this] {
        TErrandListFrm dialog(this);
        dialog.exec();
    });
}

QStringList TSalesheetViewerForm::SelectedSheets() const
{
    db::DataSet* ds = DBG->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return {};
    const int docname = ds->field(QStringLiteral("docname")).index();
    QList<int> rows;
    for (const QModelIndex& i : DBG->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    QStringList numbers;
    for (const int r : std::as_const(rows))
        numbers << ds->valueAt(r, docname).toString();
    if (numbers.isEmpty())
        numbers << ds->field(QStringLiteral("docname")).asString();
    return numbers;
}

void TSalesheetViewerForm::SalesheetCuttingActionExecute()
{
    guarded([this] {
        const QStringList numbers = SelectedSheets();
        if (numbers.isEmpty() || !SalesheetDM->connection())
            return;
        CuttingPlanDialog dialog(*SalesheetDM->connection(), numbers, this);
        if (dialog.compute())
            dialog.exec();
    });
}

void TSalesheetViewerForm::SalesheetExportActionExecute()
{
    guarded([this] {
        if (!sheets().isActive())
            return;
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Izvoz zaključnica"),
                                                          QStringLiteral("zakljucnice.csv"),
                                                          QStringLiteral("CSV datoteke (*.csv)"));
        if (path.isEmpty())
            return;
        const int n = WriteSheetExport(sheets(), path);
        host::ShowInfo(QStringLiteral("Izvezeno je %1 zaključnica u datoteku\n%2").arg(n).arg(path));
    });
}
