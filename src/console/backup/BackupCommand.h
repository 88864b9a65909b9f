#pragma once

#include <QStringList>

class QTextStream;

namespace console {

// `vindra backup FILE` and `vindra restore FILE` for the embedded database
// (or the SQLite file of --database). On a server the backup is the
// server's: the command says so and prints the dump command for the database.
class BackupCommand {
public:
    static bool handles(const QString& command);
    // databaseUrl: as given on the command line, empty for the embedded one.
    // Answers the exit code: 0 done, 1 refused (the reason on err), 2 wrong arguments.
    static int run(const QString& command, const QStringList& args, const QString& databaseUrl, QTextStream& out,
                   QTextStream& err);
};

} // namespace console
