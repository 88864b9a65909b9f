#include "pricing/KeyedColumnUpdate.h"

#include "db/Connection.h"

#include <QStringList>
#include <algorithm>

namespace {

// Rows per statement: the statement stays short for the server, and binding
// its values (looked up by name) stays cheap.
constexpr int kRowsPerStatement = 100;

} // namespace

KeyedColumnUpdate::KeyedColumnUpdate(QString table, QString keyColumn, QString valueColumn)
    : m_table(std::move(table)), m_key(std::move(keyColumn)), m_column(std::move(valueColumn))
{
}

void KeyedColumnUpdate::execute(db::Connection& connection)
{
    for (qsizetype start = 0; start < m_rows.size(); start += kRowsPerStatement) {
        const qsizetype end = std::min(m_rows.size(), start + kRowsPerStatement);
        QString cases;
        QStringList keys;
        db::Params params;
        params.reserve(end - start);
        for (qsizetype i = start; i < end; ++i) {
            // Keys are ids the database gave: whole numbers, written as such.
            const QString key = QString::number(m_rows[i].first);
            const QString value = QStringLiteral("v%1").arg(i - start);
            cases += QStringLiteral(" WHEN %1 THEN :%2").arg(key, value);
            keys << key;
            params.append({value, m_rows[i].second});
        }
        connection.execute(QStringLiteral("UPDATE %1 SET %2 = CASE %3%4 END WHERE %3 IN (%5)")
                               .arg(m_table, m_column, m_key, cases, keys.join(QStringLiteral(", "))),
                           params);
    }
    m_rows.clear();
}
