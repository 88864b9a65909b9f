#include "console/report/CompanyInfo.h"

#include "db/Connection.h"

#include <QSqlQuery>

namespace console {

CompanyInfo CompanyInfo::load(db::Connection* connection)
{
    CompanyInfo c;
    if (!connection || !connection->isConnected())
        return c;
    QSqlQuery q = connection->exec(QStringLiteral("SELECT name, address, zip, city, phone, pib, mb, email, web, bankaccount, logo "
                                                  "FROM company WHERE companyid = 1"));
    if (!q.next())
        return c;
    auto text = [&q](int column) { return q.value(column).toString().trimmed(); };
    c.name = text(0);
    c.address = text(1);
    c.zip = text(2);
    c.city = text(3);
    c.phone = text(4);
    c.taxNumber = text(5);
    c.registration = text(6);
    c.email = text(7);
    c.web = text(8);
    c.bankAccount = text(9);
    c.logo = q.value(10).toByteArray();
    return c;
}

QString CompanyInfo::zipAndCity() const
{
    return (zip + QLatin1Char(' ') + city).trimmed();
}

} // namespace console
