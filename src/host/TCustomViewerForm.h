#pragma once

#include "host/HostExport.h"
#include "host/TActionList.h"
#include "widgets/DbGrid.h"

#include <QIcon>
#include <QVector>
#include <QWidget>

class QMenu;
class QToolBar;

namespace host {

// The frame a viewer shows: a tool bar over a panel with the grid, the
// frame's actions and images, and the grid's popup menu. A derived frame fills
// them in. PopupMenu holds ColumnsVisibility from the start: a frame adds its
// own entries before it (QMenu::insertAction / insertSeparator).
class VINDRA_HOST_EXPORT TCustomViewerForm : public QWidget {
    Q_OBJECT
public:
    explicit TCustomViewerForm(QWidget* parent = nullptr);

    QToolBar* ActionTB;
    QWidget* CenterPanel;
    widgets::DbGrid* DBG;
    TActionList* ActionList;
    // The frame's images, by index.
    QVector<QIcon> ImageList;
    QMenu* PopupMenu;
    // Opens the grid's column choice.
    QAction* ColumnsVisibility;

protected:
    // The grid's double-click with the cell under the mouse: row 0 is the
    // title row, 1..n the data rows, -1 below the last row. Nothing here; a
    // frame acts on it.
    virtual void DBGDblClick(int row, int column);
};

} // namespace host
