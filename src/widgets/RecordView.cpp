#include "widgets/RecordView.h"

namespace widgets {

RecordView::RecordView(QObject* parent) : QObject(parent) {}

void RecordView::setDataSource(db::DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &db::DataSource::dataSetChanged, this, &RecordView::attach);
    attach();
}

db::DataSet* RecordView::dataSet() const
{
    return m_attached;
}

void RecordView::attach()
{
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_attached = m_source ? m_source->dataSet() : nullptr;
    if (db::DataSet* ds = m_attached) {
        m_links << connect(ds, &db::DataSet::layoutReset, this, [this] {
            emit recordMoved();
            emit changed();
        });
        m_links << connect(ds, &db::DataSet::scrolled, this, &RecordView::onScrolled);
        m_links << connect(ds, &db::DataSet::recordChanged, this, &RecordView::onRecordChanged);
        // The only signal a dataset sends while its controls are disabled.
        m_links << connect(ds, &db::DataSet::stateChanged, this, [this] {
            if (!m_attached->controlsDisabled())
                emit changed();
        });
    }
    emit recordMoved();
    emit changed();
}

void RecordView::onScrolled()
{
    if (!m_pinned)
        emit recordMoved();
    emit changed();
}

void RecordView::onRecordChanged(int row)
{
    if (row == this->row())
        emit changed();
}

void RecordView::pin(int row)
{
    const bool moved = !m_pinned || m_row != row;
    m_pinned = true;
    m_row = row;
    if (moved) {
        emit recordMoved();
        emit changed();
    }
}

int RecordView::row() const
{
    const db::DataSet* ds = m_attached;
    if (!ds || !ds->isActive() || ds->isEmpty())
        return -1;
    if (m_pinned)
        return m_row < ds->recordCount() ? m_row : -1;
    return ds->recNo();
}

bool RecordView::isCurrent() const
{
    const int r = row();
    return r >= 0 && r == m_attached->recNo();
}

db::Field* RecordView::field(const QString& name) const
{
    return m_attached ? m_attached->findField(name) : nullptr;
}

QVariant RecordView::value(const QString& name) const
{
    const db::Field* f = field(name);
    if (!f || !hasRecord())
        return {};
    return isCurrent() ? f->value() : m_attached->valueAt(row(), f->index());
}

QString RecordView::displayText(const QString& name) const
{
    const db::Field* f = field(name);
    if (!f || !hasRecord())
        return {};
    return isCurrent() ? f->displayText() : m_attached->displayTextAt(row(), f->index());
}

QString RecordView::editText(const QString& name) const
{
    const db::Field* f = field(name);
    if (!f || !hasRecord())
        return {};
    return isCurrent() ? f->editText() : m_attached->displayTextAt(row(), f->index());
}

void RecordView::makeCurrent()
{
    db::DataSet* ds = m_attached;
    const int r = row();
    if (!ds || r < 0 || r == ds->recNo())
        return;
    ds->checkBrowseMode();
    ds->setRecNo(r);
}

void RecordView::edit()
{
    makeCurrent();
    db::DataSet* ds = m_attached;
    if (ds && hasRecord() && !ds->isEditing())
        ds->edit();
}

} // namespace widgets
