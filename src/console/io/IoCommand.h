#pragma once

#include <QStringList>

class QTextStream;

namespace db {
class Connection;
}

namespace console {

// `vindra import partners|products FILE [--check]` and
// `vindra export partners|products FILE [--delimiter ,]`. The sheets are the
// module's: `export sheets` goes to it.
class IoCommand {
public:
    // Whether the console answers this command itself.
    static bool handles(const QString& command, const QStringList& args);
    // Answers the exit code: 0 done, 1 refused (the reason on err), 2 wrong arguments.
    static int run(db::Connection& c, const QString& command, const QStringList& args, QTextStream& out, QTextStream& err);
    static QString usage();
};

} // namespace console
