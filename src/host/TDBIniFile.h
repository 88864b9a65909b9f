#pragma once

#include "host/HostExport.h"

#include <QString>

namespace db {
class Connection;
}

namespace host {

// Settings in the database, by section and key, in the table
// settings (section, ident, value) with the pair unique. Every failure of the
// database raises db::Error.
class VINDRA_HOST_EXPORT TDBIniFile {
public:
    explicit TDBIniFile(db::Connection& connection);

    // A missing key (or a NULL value) gives the default.
    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    // A missing key, or a value that is not a whole number, gives the default.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    // Inserts the key or replaces its value.
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);

private:
    db::Connection& m_conn;
};

} // namespace host
