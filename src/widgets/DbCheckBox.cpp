#include "widgets/DbCheckBox.h"

#include "widgets/MessageHooks.h"

namespace widgets {

DbCheckBox::DbCheckBox(QWidget* parent) : QCheckBox(parent), m_link(this, [this] { refresh(); })
{
    refresh();
}

void DbCheckBox::setDataSource(db::DataSource* source, const QString& fieldName)
{
    if (!fieldName.isEmpty())
        m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
}

void DbCheckBox::setRecordView(RecordView* view, const QString& fieldName)
{
    if (!fieldName.isEmpty())
        m_link.setFieldName(fieldName);
    m_link.setRecordView(view);
}

void DbCheckBox::refresh()
{
    bool on = false;
    if (m_link.isLive()) {
        const db::Field* f = m_link.field();
        const QVariant v = m_link.view()->value(f->name());
        if (!v.isNull())
            on = f->type() == db::FieldType::Boolean ? v.toBool()
                                                     : v.toString().compare(m_checked, Qt::CaseInsensitive) == 0;
    }
    // setChecked emits toggled but not clicked: forms that react to the user
    // listen to clicked.
    setChecked(on);
}

void DbCheckBox::nextCheckState()
{
    db::Field* f = m_link.field();
    if (m_readOnly || !f || !m_link.view()->hasRecord())
        return;
    const bool on = !isChecked();
    try {
        m_link.view()->edit();
        if (f->type() == db::FieldType::Boolean)
            f->setValue(on);
        else
            f->setValue(on ? m_checked : m_unchecked);
    } catch (const db::Error& e) {
        showError(e.message());
    }
    refresh();
}

} // namespace widgets
