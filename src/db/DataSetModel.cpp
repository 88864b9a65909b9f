#include "db/DataSetModel.h"

namespace db {

DataSetModel::DataSetModel(DataSet* ds, QObject* parent) : QAbstractTableModel(parent), m_ds(ds)
{
    rebuildColumns();
    connect(ds, &DataSet::layoutReset, this, [this] {
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    connect(ds, &DataSet::rowsAboutToBeAppended, this, [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(ds, &DataSet::rowsAppended, this, [this] { endInsertRows(); });
    connect(ds, &DataSet::recordChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DataSetModel::setColumns(const QStringList& names)
{
    beginResetModel();
    m_requested = names;
    rebuildColumns();
    endResetModel();
}

void DataSetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_ds)
        return;
    if (!m_requested.isEmpty()) {
        for (const QString& n : m_requested)
            if (m_ds->findField(n))
                m_columns << n;
        return;
    }
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (m_ds->fieldAt(i).visible())
            m_columns << m_ds->fieldAt(i).name();
}

Field* DataSetModel::fieldOfColumn(int column) const
{
    if (!m_ds || column < 0 || column >= m_columns.size())
        return nullptr;
    return m_ds->findField(m_columns[column]);
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    Field* f = fieldOfColumn(index.column());
    if (!f || !index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_ds->displayTextAt(index.row(), f->index());
    case Qt::EditRole: {
        if (index.row() == m_ds->recNo())
            return f->editText();
        return m_ds->valueAt(index.row(), f->index());
    }
    case Qt::TextAlignmentRole:
        if (f->type() == FieldType::Double || f->type() == FieldType::Integer)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Field* f = fieldOfColumn(index.column());
    if (!f || role != Qt::EditRole || m_readOnly)
        return false;
    if (index.row() != m_ds->recNo())
        m_ds->setRecNo(index.row());
    if (!m_ds->isEditing())
        m_ds->edit();
    if (value.typeId() == QMetaType::QString)
        f->setText(value.toString());
    else
        f->setValue(value);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    Field* f = fieldOfColumn(section);
    return f ? QVariant(f->label()) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Field* f = fieldOfColumn(index.column());
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (f && !m_readOnly && f->kind() != FieldKind::Calculated)
        fl |= Qt::ItemIsEditable;
    return fl;
}

} // namespace db
