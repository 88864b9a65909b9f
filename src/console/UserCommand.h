#pragma once

#include "console/UserAccounts.h"

#include <QStringList>

class QTextStream;

namespace console {

// `vindra user add NAME --first F --last L [--right MODULE:OPERATION ...]`:
// creates a user who signs in with a password. The password is read from the
// terminal without echo, twice; when stdin is not a terminal, once from its
// first line. It is stored only as a salted slow hash.
class UserCommand {
public:
    static constexpr int minPasswordLength = 8;

    // Reads the words after "user"; false (with the usage on err) when they
    // are not a command, so that nothing is opened for a typing error.
    bool parse(const QStringList& args, QTextStream& err);
    // Answers the exit code: 0 done, 1 refused.
    int run(db::Connection& connection, QTextStream& out, QTextStream& err) const;
    static QString usage();

private:
    QString m_name, m_first, m_last;
    QVector<UserRight> m_rights;
};

} // namespace console
