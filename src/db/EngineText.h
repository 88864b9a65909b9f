#pragma once

#include "db/DbExport.h"
#include "db/Dialect.h"

#include <QSqlError>
#include <QString>

namespace db {

// What the database engine's own message means, said in Serbian for the
// common cases (a busy or read-only database, a refused account, a server
// that cannot be reached), with the engine's text kept under it as a detail.
// A message the program does not know goes out with a Serbian lead.
VINDRA_DB_EXPORT QString engineMessage(const QSqlError& error, const Dialect& dialect);
// A database that could not be opened, named by its address.
VINDRA_DB_EXPORT QString openFailure(const QString& address, const QSqlError& error, const Dialect& dialect);

// The engine's own text of the error, or the driver's where it has none.
VINDRA_DB_EXPORT QString engineText(const QSqlError& error);
// The engine's error number, -1 when there is none.
VINDRA_DB_EXPORT int nativeCode(const QSqlError& error);
// The quoted name after a word in the engine's text: "user 'ana'@'x'" gives ana.
VINDRA_DB_EXPORT QString quotedAfter(const QString& text, const QString& word);

} // namespace db
