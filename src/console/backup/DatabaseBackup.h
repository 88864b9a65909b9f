#pragma once

#include <QString>

namespace db {
struct ConnectionUrl;
}

namespace console {

// Copies of the embedded database. A copy is taken with SQLite's online
// backup, so it is consistent while the program writes, and is checked
// before it takes its final name. Every failure raises db::Error.
class DatabaseBackup {
public:
    // Writes a checked copy of the database at source to target (replacing
    // it) as one self-contained file; answers its size in bytes.
    static qint64 copy(const QString& source, const QString& target);
    // Refuses a file that is not a sound database of this program, or one of a
    // newer schema than this program knows.
    static void verify(const QString& path);
    // Puts the backup in place of the database, having kept the database as a
    // dated copy beside it (its path in keptCopy; empty when there was no
    // database). Refused while a window has the database open.
    static void restore(const QString& backup, const QString& database, QString* keptCopy = nullptr);

    // The command line that dumps the server's database (never its password).
    static QString dumpCommand(const db::ConnectionUrl& url);
    // "1,2 MB (1.234.567 bajtova)"
    static QString sizeText(qint64 bytes);
};

} // namespace console
