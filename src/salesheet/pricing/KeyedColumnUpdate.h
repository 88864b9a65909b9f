#pragma once

#include <QString>
#include <QVector>
#include <utility>

namespace db {
class Connection;
}

// Sets one column of many rows of a table, each row to a value of its own, in a
// few statements instead of one per row:
//   UPDATE t SET c = CASE k WHEN 17 THEN :v0 ... END WHERE k IN (17, ...)
// Table, key and column are program names and the keys whole numbers, never
// user input; every value is bound. The caller holds the transaction.
class KeyedColumnUpdate {
public:
    KeyedColumnUpdate(QString table, QString keyColumn, QString valueColumn);

    void add(qint64 key, double value) { m_rows.append({key, value}); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int size() const { return int(m_rows.size()); }
    // Writes every row added and forgets them.
    void execute(db::Connection& connection);

private:
    QString m_table, m_key, m_column;
    QVector<std::pair<qint64, double>> m_rows;
};
