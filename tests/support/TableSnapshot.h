#pragma once

#include <QStringList>

namespace db {
class Connection;
}

// Every row of every table the module writes, as text: what a refused or
// failed write must leave exactly as it was.
QStringList moduleTablesSnapshot(db::Connection& c);
