#pragma once

#include "db/Connection.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace db {
class Query;
}

// The search over the sales sheet list: the ten keys of the search panel, the
// statement their values make, and opening the list on it. The panel and the
// `vindra sheets` command share it, so both find the same sheets.
class TSalesheetSearch {
public:
    enum class Match { Prefix, DateFrom, DateTo, Status };
    struct Key {
        QString name;      // the program's name of the key
        QString caption;   // what the panel shows
        QString condition; // the left side of its condition, "s.docname LIKE " ...
        Match match;
    };
    // In the panel's order, which is also the order of the conditions.
    static const QVector<Key>& Keys();
    // The list's order: newest document date first, then the highest id.
    static const QString SortOrder;
    // Records read before the list shows: more than a screen holds.
    static const int FirstScreenRows;

    void SetValue(const QString& key, const QString& value);
    QString Value(const QString& key) const;

    // The list statement, a line break, then "WHERE " and the conditions of the
    // keys whose value is not empty, joined with " AND ". Every typed value is
    // a bound parameter named after its key. Raises db::Error, naming the key,
    // for a date that is not one.
    void ParseSQL(QString& statement, db::Params& params, const db::Dialect& dialect) const;

    // Reopens the list query on the statement, sorted in the list's order, on
    // its first row. Without conditions the records after the first screen are
    // read in pieces.
    static void Open(db::Query& query, db::Connection* connection, const QString& statement, const db::Params& params);

    // yyyy-mm-dd for a date typed as yyyy-mm-dd or d.m.yyyy (with or without the
    // closing dot); empty when the text is not a date.
    static QString NormalizedDate(const QString& text);

private:
    QHash<QString, QString> m_values;
};
