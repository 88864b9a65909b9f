#pragma once

#include "widgets/WidgetsExport.h"
#include "widgets/FieldLink.h"

#include <QLabel>

namespace widgets {

// A label showing the display text of one field.
class VINDRA_WIDGETS_EXPORT DbText : public QLabel {
    Q_OBJECT
public:
    explicit DbText(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source, const QString& fieldName = {});
    void setRecordView(RecordView* view, const QString& fieldName = {});
    void setFieldName(const QString& name) { m_link.setFieldName(name); }
    const QString& fieldName() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }

private:
    void refresh();

    FieldLink m_link;
};

} // namespace widgets
