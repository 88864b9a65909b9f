#pragma once

#include "db/DbExport.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Record.h"

#include <memory>

namespace db {

// Reads the rows of one select, column values converted straight to the types
// of the fields that receive them. On SQLite it reads through the library
// itself, which makes a large list several times faster to open than going
// through the generic driver.
class VINDRA_DB_EXPORT RowCursor {
public:
    virtual ~RowCursor() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The type the server reports for the column, for fields made from a result.
    virtual FieldType columnType(int column) const = 0;
    virtual bool next() = 0;
    // Stores the column's value, converted to type, as field of the record.
    // shared: a text that repeats over the rows (a joined name) is stored once
    // in the record's pool for all of them.
    virtual void read(int column, FieldType type, bool shared, Record& into, int field) = 0;

    // Through the reader the connection's dialect chooses.
    static std::unique_ptr<RowCursor> open(Connection& c, const QString& sql, const Params& params);

    // The readers the dialects choose from: SQLite's library itself; MariaDB's
    // client library for a statement without parameters; the generic driver.
    static std::unique_ptr<RowCursor> openSqlite(Connection& c, const QString& sql, const Params& params);
    static std::unique_ptr<RowCursor> openMariaDb(Connection& c, const QString& sql);
    static std::unique_ptr<RowCursor> openDriver(Connection& c, const QString& sql, const Params& params);
};

} // namespace db
