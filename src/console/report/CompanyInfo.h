#pragma once

#include <QByteArray>
#include <QString>

namespace db {
class Connection;
}

namespace console {

// The shop that issues the documents, as "Podaci o firmi" holds it (table
// company). What is not filled in stays empty and is not printed.
struct CompanyInfo {
    QString name;
    QString address;
    QString zip;
    QString city;
    QString phone;
    QString taxNumber;     // PIB
    QString registration;  // matični broj
    QString email;
    QString web;
    QString bankAccount;
    QByteArray logo;       // PNG, JPEG or SVG; empty without one

    // Reads the company's record; without a connection or a record all is empty.
    static CompanyInfo load(db::Connection* connection);
    // "11000 Beograd".
    QString zipAndCity() const;
};

} // namespace console
