#pragma once

#include "db/DbExport.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

class Connection;

// Inserts many rows into one table in a few statements instead of one per
// row: INSERT INTO t (a, b) VALUES (?, ?), (?, ?), ... with every value bound,
// as many rows to a statement as the engine takes parameters. Table and
// columns are program names, never user input. The rows get their ids in the
// order they were added. The caller holds the transaction, so that a failure
// in a later statement takes the earlier ones back.
class VINDRA_DB_EXPORT MultiRowInsert {
public:
    MultiRowInsert(QString table, QStringList columns);

    // One value per column, in the columns' order.
    void add(QVector<QVariant> row);
    int size() const { return int(m_rows.size()); }
    // Writes every row added, in order, and forgets them.
    void execute(Connection& connection);
    // Rows one statement carries on this connection.
    int rowsPerStatement(Connection& connection) const;

private:
    QString m_table;
    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
};

} // namespace db
