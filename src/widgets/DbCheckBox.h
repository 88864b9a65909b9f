#pragma once

#include "widgets/WidgetsExport.h"
#include "widgets/FieldLink.h"

#include <QCheckBox>

namespace widgets {

// A check box bound to one field. A boolean field stores true/false; any other
// field stores the texts valueChecked / valueUnchecked ("True" / "False"), and
// shows checked when its text equals valueChecked (case aside).
class VINDRA_WIDGETS_EXPORT DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source, const QString& fieldName = {});
    void setRecordView(RecordView* view, const QString& fieldName = {});
    void setFieldName(const QString& name) { m_link.setFieldName(name); }
    const QString& fieldName() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }

    void setValueChecked(const QString& v) { m_checked = v; refresh(); }
    void setValueUnchecked(const QString& v) { m_unchecked = v; refresh(); }
    const QString& valueChecked() const { return m_checked; }
    const QString& valueUnchecked() const { return m_unchecked; }

    void setReadOnly(bool ro) { m_readOnly = ro; }
    bool isReadOnly() const { return m_readOnly; }

protected:
    void nextCheckState() override;

private:
    void refresh();

    FieldLink m_link;
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
    bool m_readOnly = false;
};

} // namespace widgets
