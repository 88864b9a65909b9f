#include "console/pickers/PickerTableModel.h"

#include "console/pickers/PickerFilterModel.h"
#include "db/Connection.h"

#include <QColor>
#include <QLocale>
#include <QSqlQuery>

namespace console {

PickerTableModel::PickerTableModel(QVector<PickerColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void PickerTableModel::load(db::Connection& connection, const QString& sql)
{
    beginResetModel();
    m_rows.clear();
    m_searchKeys.clear();
    QSqlQuery q = connection.exec(sql);
    const int n = int(m_columns.size());
    while (q.next()) {
        QVector<QVariant> row(n);
        QStringList shown;
        for (int c = 0; c < n; ++c) {
            row[c] = q.value(c);
            if (!m_columns[c].title.isEmpty())
                shown << displayText(row[c], m_columns[c].kind);
        }
        m_rows.append(std::move(row));
        // A line break between columns keeps one search word from spanning two.
        m_searchKeys.append(PickerFilterModel::searchKey(shown.join(QLatin1Char('\n'))));
    }
    endResetModel();
}

int PickerTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PickerTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PickerTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant& v = m_rows[index.row()][index.column()];
    const PickerColumn& col = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, col.kind);
    case SortRole:
        if (col.kind == PickerColumn::Kind::Flag)
            return v.toBool() ? 1 : 0;
        return col.kind == PickerColumn::Kind::Text || v.isNull() ? v : QVariant(v.toDouble());
    case SearchRole:
        return m_searchKeys[index.row()];
    case Qt::ForegroundRole:
        if (m_inactiveColumn >= 0 && !m_rows[index.row()][m_inactiveColumn].toBool())
            return QColor(Qt::gray);
        return {};
    case Qt::TextAlignmentRole:
        switch (col.kind) {
        case PickerColumn::Kind::Text:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case PickerColumn::Kind::Flag:
            return QVariant(Qt::AlignCenter);
        default:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant PickerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString PickerTableModel::displayText(const QVariant& value, PickerColumn::Kind kind) const
{
    if (value.isNull())
        return {};
    switch (kind) {
    case PickerColumn::Kind::Amount:
        return QLocale().toString(value.toDouble(), 'f', 2);
    case PickerColumn::Kind::Number:
        return QLocale().toString(value.toDouble());
    case PickerColumn::Kind::Flag:
        return value.toBool() ? QStringLiteral("Da") : QStringLiteral("Ne");
    case PickerColumn::Kind::Text:
        break;
    }
    return value.toString();
}

int PickerTableModel::rowOfKey(const QVariant& key) const
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (!m_rows[r].isEmpty() && m_rows[r][0].toLongLong() == key.toLongLong())
            return r;
    return -1;
}

} // namespace console
