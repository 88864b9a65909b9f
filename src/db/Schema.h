#pragma once

#include "db/Connection.h"

namespace db {

// The database schema, written once per dialect, applied by versioned steps.
// The version reached is stored in the database itself.
class Schema {
public:
    // The version the program brings every database to.
    static int latestVersion();

    // Brings the database to the current version; applying it again changes
    // nothing. A database of a newer version is refused.
    static void migrate(Connection& c);
    // The stored version, 0 for an empty database.
    static int version(Connection& c);
};

} // namespace db
