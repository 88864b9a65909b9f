#pragma once

#include "widgets/WidgetsExport.h"
#include "db/Query.h"

#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QVector>
#include <functional>

class QMenu;

namespace widgets {

class DbGridModel;

// One column of a DbGrid, defined by the name of its field.
struct VINDRA_WIDGETS_EXPORT DbGridColumn {
    QString fieldName;
    QString title;            // empty: the field's label
    int width = -1;           // pixels; -1: the grid's default width
    bool readOnly = false;
    Qt::Alignment alignment;  // empty: by the field's type (numbers right, flags centred)
    QStringList pickList;     // drop-down choices of the cell editor; typing stays free
    bool visible = true;
};

// A grid over the records of a data source. Its current row follows the
// dataset's current record and the other way round. Typing in a cell puts the
// dataset in edit, leaving the row posts (a refused post is shown and the row
// stays in editing), Esc cancels; Down on the last row appends a row, Insert
// inserts one, Ctrl+Del deletes after asking. Rows are read on demand, so the
// grid stays quick on large datasets.
//
// Column numbers in this interface are positions in the grid's column list.
class VINDRA_WIDGETS_EXPORT DbGrid : public QTableView {
    Q_OBJECT
public:
    struct Cell {
        int row = -1;     // 0 the title row, 1..n the data rows, -1 below the last row
        int column = -1;  // a column of the list, -1 right of the last one
    };

    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    db::DataSet* dataSet() const { return m_attached; }

    // Columns. Without any, the grid shows every visible field of the dataset.
    DbGridColumn& addColumn(const QString& fieldName, const QString& title = {}, int width = -1);
    void setColumns(const QVector<DbGridColumn>& columns);
    int columnCount() const { return int(m_columns.size()); }
    // Changes made through column() show after applyColumns(); a reference
    // stays valid until the list changes.
    DbGridColumn& column(int i) { return m_columns[i]; }
    const DbGridColumn& column(int i) const { return m_columns[i]; }
    void applyColumns();
    int columnOf(const QString& fieldName) const;
    void setPickList(const QString& fieldName, const QStringList& choices);
    db::Field* fieldOfColumn(int column) const;
    // The field of the current cell.
    db::Field* selectedField() const;
    int currentColumn() const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // A row the grid added and nobody typed into is dropped when the focus
    // leaves the grid (on by default).
    void setCancelOnExit(bool cancel) { m_cancelOnExit = cancel; }
    bool cancelOnExit() const { return m_cancelOnExit; }
    // Enter on a row being edited saves it, as Down does, and goes on to the
    // next row's first editable cell (off by default).
    void setEnterPostsRow(bool on) { m_enterPostsRow = on; }
    bool enterPostsRow() const { return m_enterPostsRow; }
    // Makes the cell of the current record in the first editable column of
    // the grid current, and gives the grid the focus.
    void focusFirstEditableCell();

    // Column visibility, remembered per grid (see settingsKey).
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    // "Kolone...": opens the columns menu at the mouse cursor.
    QAction* columnsAction() const { return m_columnsAction; }
    // One checkable entry per column; the last visible column cannot be hidden.
    QMenu* columnsMenu();
    // Reads the remembered choice; done by itself when the grid is first shown.
    void restoreColumnVisibility();
    // The settings key of the remembered choice. By default the class of the
    // form the grid sits on and the grid's objectName; none without a name.
    void setSettingsKey(const QString& key) { m_settingsKey = key; }
    QString settingsKey() const;

    // The cell under a point given in the grid's coordinates.
    Cell cellAt(const QPoint& pos) const;

    // Runs first for every key pressed in the grid or its cell editor; true
    // swallows the key.
    std::function<bool(QKeyEvent*)> onKeyDown;
    // Owner drawing of a cell; true when the handler drew it. The field names
    // the column: a Field reads the current record, so the drawn row's value
    // is field.dataSet().valueAt(index.row(), field.index()).
    std::function<bool(QPainter*, const QStyleOptionViewItem&, const QModelIndex&, db::Field&)> drawColumnCell;

signals:
    void doubleClicked(int row, int column);
    void currentColumnChanged(int column, int previous);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class DbGridDelegate;
    friend class DbGridModel;

    void attach();
    void rebuildModel();
    void afterReset();
    void applyLayout();
    void syncCurrent();
    enum class Leave { Left, Dropped, Refused };
    Leave leaveRow();
    void startNew(bool append);
    void deleteRecord();
    void cellEdited();
    // What the open cell editor holds, written into its field; raises when
    // the field refuses it.
    void writeOpenEditor();
    bool postRowOnEnter();
    int firstEditableColumn() const;
    void saveColumnVisibility();
    int toView(int column) const;
    int toGrid(int viewColumn) const;
    const DbGridColumn* columnAtView(int viewColumn) const;
    void installEditorFilter(QWidget* editor);

    QPointer<db::DataSource> m_source;
    QPointer<db::DataSet> m_attached;
    QVector<QMetaObject::Connection> m_links;
    DbGridModel* m_model = nullptr;
    QVector<DbGridColumn> m_columns;
    bool m_autoColumns = true;
    bool m_readOnly = false;
    bool m_cancelOnExit = true;
    bool m_enterPostsRow = false;
    bool m_syncing = false;
    bool m_applying = false;
    bool m_restored = false;
    // A row that the grid added and the user has not typed into yet is
    // dropped, not posted, when the user leaves it.
    bool m_gridInsert = false;
    bool m_touched = false;
    int m_lastColumn = 0;
    QString m_settingsKey;
    QStringList m_hiddenByUser;
    QAction* m_columnsAction;
    QMenu* m_columnsMenu;
};

} // namespace widgets
