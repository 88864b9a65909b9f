#pragma once

#include "host/HostExport.h"

#include <QString>

namespace host {

// Records the host's services fill. Only the fields a module reads are fixed;
// the partner's address fields are what the console fills for printing.

struct VINDRA_HOST_EXPORT TUserDesc {
    qint32 UserID = 0;
    QString FirstName;
    QString LastName;
};

struct VINDRA_HOST_EXPORT TPartnerDesc {
    QString Name;
    qint32 PartnerID = 0;
    QString Address;
    QString Zip;
    QString City;
    QString Code;
    QString Number;
    QString Email;
};

struct VINDRA_HOST_EXPORT TProductDesc {
    QString Name;
    double Price = 0;
    double Tax = 0; // rate in percent
    qint32 ProductID = 0;
};

struct VINDRA_HOST_EXPORT TWarehouseDesc {
    qint32 WarehouseID = 0;
    QString Name;
};

} // namespace host
