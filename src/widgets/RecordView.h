#pragma once

#include "widgets/WidgetsExport.h"
#include "db/Query.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVector>

namespace widgets {

// The record a data-aware control shows. It follows the current record of a
// data source, or is pinned to one row (each panel of a DbCtrlGrid is). Values
// of the current record come from its fields, so an edit in progress shows;
// other rows are read on demand.
class VINDRA_WIDGETS_EXPORT RecordView : public QObject {
    Q_OBJECT
public:
    explicit RecordView(QObject* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    db::DataSet* dataSet() const;

    // Pins the view to a row (-1: no record, e.g. a panel past the last one).
    void pin(int row);
    bool isPinned() const { return m_pinned; }
    // The row shown, -1 when there is none or the dataset is closed.
    int row() const;
    bool hasRecord() const { return row() >= 0; }
    bool isCurrent() const;

    db::Field* field(const QString& name) const;
    QVariant value(const QString& name) const;
    QString displayText(const QString& name) const;
    QString editText(const QString& name) const;

    // Makes the shown record the current one; raises db::Error when a pending
    // edit of another record cannot be posted.
    void makeCurrent();
    // makeCurrent, then puts the dataset in edit unless it already is.
    void edit();

signals:
    // Something that the view shows may have changed.
    void changed();
    // The view now shows another record (or none); pending typing is void.
    void recordMoved();

private:
    void attach();
    void onScrolled();
    void onRecordChanged(int row);

    QPointer<db::DataSource> m_source;
    QPointer<db::DataSet> m_attached;
    QVector<QMetaObject::Connection> m_links;
    bool m_pinned = false;
    int m_row = -1;
};

} // namespace widgets
