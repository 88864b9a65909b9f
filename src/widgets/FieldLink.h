#pragma once

#include "widgets/WidgetsExport.h"
#include "widgets/RecordView.h"

#include <QPointer>
#include <functional>

namespace widgets {

// The binding of one control to one field of a record view: its own view over
// a data source, or a view shared with other controls (a DbCtrlGrid panel).
class VINDRA_WIDGETS_EXPORT FieldLink {
public:
    // onChange runs whenever the control should show the field again; onMove
    // when the record shown is another one.
    FieldLink(QObject* owner, std::function<void()> onChange, std::function<void()> onMove = {});
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    void setDataSource(db::DataSource* source);
    void setRecordView(RecordView* view);
    void setFieldName(const QString& name);

    RecordView* view() const { return m_view; }
    db::DataSet* dataSet() const { return m_view ? m_view->dataSet() : nullptr; }
    const QString& fieldName() const { return m_fieldName; }
    db::Field* field() const { return m_view ? m_view->field(m_fieldName) : nullptr; }
    // A record is shown and the field exists.
    bool isLive() const { return field() && m_view->hasRecord(); }

private:
    void use(RecordView* view);

    QObject* m_owner;
    std::function<void()> m_onChange, m_onMove;
    RecordView* m_ownView = nullptr;
    QPointer<RecordView> m_view;
    QMetaObject::Connection m_changed, m_moved;
    QString m_fieldName;
};

} // namespace widgets
