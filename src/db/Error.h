#pragma once

#include "db/DbExport.h"

#include <QString>
#include <stdexcept>

namespace db {

// The one error type of the dataset layer and of the data module: it carries a
// message meant for the user. Forms and the console catch it at their edge.
class VINDRA_DB_EXPORT Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The server went away and the connection was reopened; what the caller was
// doing was not repeated and must be started again by the user.
class VINDRA_DB_EXPORT ConnectionLost : public Error {
public:
    using Error::Error;
};

// A unique index refused a row; the caller may turn it into its own message.
class VINDRA_DB_EXPORT DuplicateKey : public Error {
public:
    using Error::Error;
};

// Another workstation's write stood in the way (a deadlock, a lock wait that
// timed out, a busy database): the transaction was lost, and running it again
// from its start may succeed.
class VINDRA_DB_EXPORT Conflict : public Error {
public:
    using Error::Error;
};

} // namespace db
