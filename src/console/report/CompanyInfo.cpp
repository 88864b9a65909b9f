#include "console/report/CompanyInfo.h"

#include "db/Connection.h"
#include "host/TDBIniFile.h"

namespace console {

CompanyInfo CompanyInfo::load(db::Connection* connection)
{
    CompanyInfo c;
    if (connection && connection->isConnected()) {
        const host::TDBIniFile ini(*connection);
        const QString section = QStringLiteral("Company");
        c.name = ini.ReadString(section, QStringLiteral("Name"), QString()).trimmed();
        c.address = ini.ReadString(section, QStringLiteral("Address"), QString()).trimmed();
        c.city = ini.ReadString(section, QStringLiteral("City"), QString()).trimmed();
        c.phone = ini.ReadString(section, QStringLiteral("Phone"), QString()).trimmed();
        c.taxNumber = ini.ReadString(section, QStringLiteral("TaxNumber"), QString()).trimmed();
    }
    if (c.name.isEmpty())
        c.name = QStringLiteral("Naziv firme nije podešen");
    return c;
}

} // namespace console
