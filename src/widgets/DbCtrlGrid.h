#pragma once

#include "widgets/WidgetsExport.h"
#include "widgets/RecordView.h"

#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>

class QScrollBar;
class QFrame;
class QVBoxLayout;

namespace widgets {

// One panel per record, a fixed number of them visible with a scroll bar. The
// caller's factory builds the controls of one panel, binding them to the
// panel's record view (DbEdit::setRecordView and the like). Clicking a panel or
// entering one of its controls makes its record current; the current panel is
// highlighted; an edit in a panel edits that panel's record.
class VINDRA_WIDGETS_EXPORT DbCtrlGrid : public QWidget {
    Q_OBJECT
public:
    using PanelFactory = std::function<void(QWidget* panel, RecordView* record)>;

    explicit DbCtrlGrid(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    db::DataSet* dataSet() const { return m_attached; }

    // Builds the panels again with the factory.
    void setPanelFactory(PanelFactory factory);
    void setRowCount(int panels);
    int rowCount() const { return m_rowCount; }
    void setPanelHeight(int pixels);
    int panelHeight() const { return m_panelHeight; }

    // The record shown in the first panel.
    int topRow() const { return m_topRow; }
    void setTopRow(int row);

    QWidget* panel(int i) const;
    RecordView* panelView(int i) const;
    bool isPanelCurrent(int i) const;
    QScrollBar* scrollBar() const { return m_scrollBar; }

    QSize sizeHint() const override;

signals:
    // A double-click on a panel (not in an edit), with the panel's row.
    void panelDoubleClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    struct Panel {
        QFrame* frame = nullptr;
        RecordView* view = nullptr;
    };
    void attach();
    void rebuildPanels();
    void followCurrent();
    void showRows();
    void updateHighlight();
    void watch(QObject* object, int panel);
    int panelOf(QObject* object) const;
    void activate(int panel);
    void move(int by);

    QPointer<db::DataSource> m_source;
    QPointer<db::DataSet> m_attached;
    QVector<QMetaObject::Connection> m_links;
    PanelFactory m_factory;
    QVector<Panel> m_panels;
    QVBoxLayout* m_column;
    QScrollBar* m_scrollBar;
    int m_rowCount = 3;
    int m_panelHeight = 72;
    int m_topRow = 0;
};

} // namespace widgets
