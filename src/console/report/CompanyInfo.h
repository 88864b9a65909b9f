#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace console {

// The shop that issues the documents, from the host settings (section
// "Company": Name, Address, City, Phone, TaxNumber).
struct CompanyInfo {
    QString name;
    QString address;
    QString city;
    QString phone;
    QString taxNumber;

    // Reads the settings; without a connection, or while Name is not set,
    // the name is a placeholder saying so; other keys not set stay empty.
    static CompanyInfo load(db::Connection* connection);
};

} // namespace console
