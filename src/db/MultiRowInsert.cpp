#include "db/MultiRowInsert.h"

#include "db/Connection.h"

#include <algorithm>

namespace db {

MultiRowInsert::MultiRowInsert(QString table, QStringList columns) : m_table(std::move(table)), m_columns(std::move(columns))
{
    if (m_columns.isEmpty())
        throw Error(QStringLiteral("Upis u %1 nema kolona.").arg(m_table));
}

void MultiRowInsert::add(QVector<QVariant> row)
{
    if (row.size() != m_columns.size())
        throw Error(QStringLiteral("Red za %1 ima %2 vrednosti umesto %3.").arg(m_table).arg(row.size()).arg(m_columns.size()));
    // A null text is NULL, as a post through the driver writes it, whichever
    // way the rows are sent.
    for (QVariant& v : row)
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QVariant();
    m_rows.append(std::move(row));
}

int MultiRowInsert::rowsPerStatement(Connection& connection) const
{
    return std::max(1, connection.dialect().parameterLimit(connection) / int(m_columns.size()));
}

void MultiRowInsert::execute(Connection& connection)
{
    const qsizetype chunk = rowsPerStatement(connection);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, m_columns.join(QStringLiteral(", ")));
    for (qsizetype start = 0; start < m_rows.size(); start += chunk) {
        const qsizetype end = std::min(m_rows.size(), start + chunk);
        QString sql = head;
        Params params;
        params.reserve((end - start) * m_columns.size());
        for (qsizetype r = start; r < end; ++r) {
            sql += r == start ? QStringLiteral("(") : QStringLiteral(", (");
            for (qsizetype c = 0; c < m_columns.size(); ++c) {
                const QString name = QStringLiteral("v%1").arg(params.size());
                sql += (c ? QStringLiteral(", :") : QStringLiteral(":")) + name;
                params.append({name, m_rows[r][c]});
            }
            sql += QLatin1Char(')');
        }
        connection.dialect().executeMany(connection, sql, params);
    }
    m_rows.clear();
}

} // namespace db
