#pragma once

#include "db/DbExport.h"
#include "db/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace db {

// A Qt item model over a dataset: one row per record, one column per listed
// field. Display text goes through the fields' get-text events and formats; an
// edit goes through edit/post so that events and validation always run.
class VINDRA_DB_EXPORT DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* ds, QObject* parent = nullptr);
    // Shown fields, by name; empty = every visible field.
    void setColumns(const QStringList& fieldNames);
    const QStringList& columns() const { return m_columns; }
    Field* fieldOfColumn(int column) const;
    DataSet* dataSet() const { return m_ds; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void setReadOnly(bool ro) { m_readOnly = ro; }
    bool isReadOnly() const { return m_readOnly; }

private:
    void rebuildColumns();
    QPointer<DataSet> m_ds;
    QStringList m_requested;
    QStringList m_columns;
    bool m_readOnly = false;
};

} // namespace db
