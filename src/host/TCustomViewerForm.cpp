#include "host/TCustomViewerForm.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace host {

TCustomViewerForm::TCustomViewerForm(QWidget* parent)
    : QWidget(parent),
      ActionTB(new QToolBar(this)),
      CenterPanel(new QWidget(this)),
      DBG(new widgets::DbGrid(CenterPanel)),
      ActionList(new TActionList(this)),
      PopupMenu(new QMenu(this)),
      ColumnsVisibility(new QAction(QStringLiteral("Kolone..."), this))
{
    ActionTB->setObjectName(QStringLiteral("ActionTB"));
    ActionTB->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CenterPanel->setObjectName(QStringLiteral("CenterPanel"));
    DBG->setObjectName(QStringLiteral("DBG"));
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    ColumnsVisibility->setObjectName(QStringLiteral("ColumnsVisibility"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ActionTB);
    layout->addWidget(CenterPanel, 1);
    auto* center = new QVBoxLayout(CenterPanel);
    center->setContentsMargins(0, 0, 0, 0);
    center->addWidget(DBG);

    ActionList->addAction(ColumnsVisibility, [this](QAction* a) { a->setEnabled(DBG->columnCount() > 0); });
    connect(ColumnsVisibility, &QAction::triggered, DBG->columnsAction(), &QAction::trigger);
    PopupMenu->addAction(ColumnsVisibility);

    DBG->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(DBG->viewport()->mapToGlobal(pos)); });
    connect(DBG, &widgets::DbGrid::doubleClicked, this, [this](int row, int column) { DBGDblClick(row, column); });
}

void TCustomViewerForm::DBGDblClick(int, int) {}

} // namespace host
