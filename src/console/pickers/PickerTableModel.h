#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <QVector>

namespace db {
class Connection;
}

namespace console {

// One column of a picker: its title (empty: not shown, e.g. the id the record
// needs) and how its values are shown.
struct PickerColumn {
    enum class Kind { Text, Number, Amount, Flag };
    QString title;
    int width = 120;
    Kind kind = Kind::Text;
};

// The rows of one host table, read once when the picker opens, so that
// filtering and sorting as the user types run in memory.
class PickerTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value, for sorting numbers as numbers.
    static constexpr int SortRole = Qt::UserRole;
    // The whole row folded for searching (see PickerFilterModel::searchKey), on column 0.
    static constexpr int SearchRole = Qt::UserRole + 1;

    explicit PickerTableModel(QVector<PickerColumn> columns, QObject* parent = nullptr);

    // Reads every row of the statement; one select column per picker column.
    void load(db::Connection& connection, const QString& sql);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows whose value in that column is false are shown greyed (a record no
    // longer in use); -1, the default, greys none.
    void setInactiveColumn(int column) { m_inactiveColumn = column; }
    // The row of the record with that value in column 0; -1 when none has it.
    int rowOfKey(const QVariant& key) const;

    const QVector<PickerColumn>& columns() const { return m_columns; }
    const QVector<QVariant>& row(int r) const { return m_rows[r]; }

private:
    QString displayText(const QVariant& value, PickerColumn::Kind kind) const;

    QVector<PickerColumn> m_columns;
    QVector<QVector<QVariant>> m_rows;
    QVector<QString> m_searchKeys;
    int m_inactiveColumn = -1;
};

} // namespace console
