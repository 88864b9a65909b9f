#pragma once

#include "db/DbExport.h"
#include "db/Connection.h"

namespace db {

// The database schema, written once per dialect, applied by versioned steps.
// The version reached is stored in the database itself.
class VINDRA_DB_EXPORT Schema {
public:
    // The version the program brings every database to.
    static int latestVersion();

    enum class State {
        Empty,   // no tables at all: a new database
        Foreign, // tables, but no version of ours: another program's, or damaged
        Ours     // the version table is there
    };
    // What the database holds; only reads.
    static State state(Connection& c);

    // Brings the database to the current version; applying it again changes
    // nothing. A database of a newer version, or one that is not ours, is
    // refused and left as it is.
    static void migrate(Connection& c);
    // The stored version, 0 for an empty database; only reads.
    static int version(Connection& c);
    // The refusal of a database that is not ours.
    static QString notOursText();

private:
    // Tables of the database (only: just that one).
    static int tableCount(Connection& c, const QString& only = {});
};

} // namespace db
