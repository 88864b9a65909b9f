#include "widgets/DbText.h"

namespace widgets {

DbText::DbText(QWidget* parent) : QLabel(parent), m_link(this, [this] { refresh(); })
{
    setTextFormat(Qt::PlainText);
}

void DbText::setDataSource(db::DataSource* source, const QString& fieldName)
{
    if (!fieldName.isEmpty())
        m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
}

void DbText::setRecordView(RecordView* view, const QString& fieldName)
{
    if (!fieldName.isEmpty())
        m_link.setFieldName(fieldName);
    m_link.setRecordView(view);
}

void DbText::refresh()
{
    setText(m_link.isLive() ? m_link.view()->displayText(m_link.fieldName()) : QString());
}

} // namespace widgets
