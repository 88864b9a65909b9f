#pragma once

#include "db/Connection.h"

#include <QSqlError>
#include <QString>

namespace db {

// What the database engine's own message means, said in Serbian for the
// common cases (a busy or read-only database, a refused account, a server
// that cannot be reached), with the engine's text kept under it as a detail.
// A message the program does not know goes out with a Serbian lead.
QString engineMessage(const QSqlError& error, Dialect dialect);

} // namespace db
