#pragma once

#include "db/Connection.h"
#include "db/Error.h"
#include "host/TCustomDM.h"

// The data module's connection for an operation that must reach the database.
inline db::Connection& DMConnection(const host::TCustomDM& dm)
{
    if (!dm.connection())
        throw db::Error(QStringLiteral("Modul nema vezu sa bazom podataka."));
    return *dm.connection();
}
