#pragma once

#include "console/UserAccounts.h"

#include <QStringList>

class QTextStream;

namespace console {

// `vindra user add NAME --first F --last L [--right MODULE:OPERATION ...]`
// creates a user who signs in with a password; `vindra user rights NAME
// [--right R ...] [--none]` shows a user's rights, or gives them exactly the
// ones listed. Only an administrator may run either.
class UserCommand {
public:
    static constexpr int minPasswordLength = 8;

    // Reads the words after "user"; false (with the usage on err) when they
    // are not a command, so that nothing is opened for a typing error.
    bool parse(const QStringList& args, QTextStream& err);
    // Runs as the signed-in user; answers the exit code: 0 done, 1 refused.
    int run(db::Connection& connection, const UserAccount& signedIn, QTextStream& out, QTextStream& err) const;
    static QString usage();

    // A new user's password: from the terminal without echo, twice; when stdin
    // is not a terminal, once from its next line. Throws db::Error when it is
    // too short or the two differ.
    static QByteArray readNewPassword();

private:
    enum class Action { Add, Rights };

    int add(UserAccounts& accounts, QTextStream& out, QTextStream& err) const;
    int changeRights(UserAccounts& accounts, QTextStream& out, QTextStream& err) const;

    Action m_action = Action::Add;
    QString m_name, m_first, m_last;
    QVector<UserRight> m_rights;
    bool m_rightsGiven = false;
};

} // namespace console
