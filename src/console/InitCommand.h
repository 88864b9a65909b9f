#pragma once

#include "console/DatabaseSetup.h"

#include <QStringList>

class QTextStream;

namespace console {

// `vindra init [--database URL] [--demo] [--admin NAME]`: brings the database
// to the current schema, installs the demo data when asked (always on the
// embedded database), and on a server makes sure someone can manage users: the
// administrator NAME (default "admin") is created when it is named or when the
// database has no administrator yet, with a password read as `user add` reads
// one. Runs with a database account that may change the schema.
class InitCommand {
public:
    static constexpr const char* defaultAdmin = "admin";

    // Reads the words after "init"; false (with the usage on err) when they
    // are not a command.
    bool parse(const QStringList& args, QTextStream& err);
    // Answers the exit code: 0 done, 1 refused.
    int run(const QString& databaseUrl, const DatabaseSetup::PasswordPrompt& prompt, QTextStream& out,
            QTextStream& err) const;
    static QString usage();

private:
    void ensureAdministrator(db::Connection& c, QTextStream& out) const;

    bool m_demo = false;
    QString m_admin; // empty: not named
};

} // namespace console
