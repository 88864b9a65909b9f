#include "widgets/FieldLink.h"

namespace widgets {

FieldLink::FieldLink(QObject* owner, std::function<void()> onChange, std::function<void()> onMove)
    : m_owner(owner), m_onChange(std::move(onChange)), m_onMove(std::move(onMove))
{
}

void FieldLink::setDataSource(db::DataSource* source)
{
    if (!m_ownView)
        m_ownView = new RecordView(m_owner);
    use(m_ownView);
    m_ownView->setDataSource(source);
}

void FieldLink::setRecordView(RecordView* view)
{
    use(view);
    if (m_onMove)
        m_onMove();
    m_onChange();
}

void FieldLink::setFieldName(const QString& name)
{
    m_fieldName = name;
    if (m_onMove)
        m_onMove();
    m_onChange();
}

void FieldLink::use(RecordView* view)
{
    QObject::disconnect(m_changed);
    QObject::disconnect(m_moved);
    m_view = view;
    if (!view)
        return;
    m_changed = QObject::connect(view, &RecordView::changed, m_owner, [this] { m_onChange(); });
    if (m_onMove)
        m_moved = QObject::connect(view, &RecordView::recordMoved, m_owner, [this] { m_onMove(); });
}

} // namespace widgets
