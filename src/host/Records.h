#pragma once

#include <QString>

namespace host {

// Records the host's services fill. Only the fields a module reads are fixed;
// the partner's address fields are what the console fills for printing.

struct TUserDesc {
    qint32 UserID = 0;
    QString FirstName;
    QString LastName;
};

struct TPartnerDesc {
    QString Name;
    qint32 PartnerID = 0;
    QString Address;
    QString Zip;
    QString City;
    QString Code;
    QString Number;
    QString Email;
};

struct TProductDesc {
    QString Name;
    double Price = 0;
    double Tax = 0; // rate in percent
    qint32 ProductID = 0;
};

struct TWarehouseDesc {
    qint32 WarehouseID = 0;
    QString Name;
};

} // namespace host
