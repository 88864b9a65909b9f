#pragma once

#include "db/Connection.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace console {

// Finds and opens the program's database. Without a URL it is the embedded
// one, an SQLite file in the user's data folder, made, migrated and filled with
// the demo data on first run; any other database is made by init alone. A server's password never comes from the command
// line: it is VINDRA_DB_PASSWORD when that is set (also empty), or it is asked for.
class DatabaseSetup {
public:
    // Asks the user for the password of the server's account (no echo).
    using PasswordPrompt = std::function<QByteArray(const db::ConnectionUrl& url)>;

    static QString embeddedPath();
    static QString embeddedUrl();

    // The URL to use: the one given, or the embedded one.
    static QString resolve(const QString& url) { return url.isEmpty() ? embeddedUrl() : url; }
    // What connect refuses, refused before anything is made beside the
    // database (a lock file); the embedded database's folder is made here,
    // for its owner alone.
    static void checkBeforeOpening(const QString& url);
    // Opens a database that is there, without changing it: a missing or empty
    // SQLite file, or one that is not an SQLite database, is refused; throws db::Error.
    static std::unique_ptr<db::Connection> connect(const QString& url, const PasswordPrompt& prompt);
    // Opens the database to make it (init, the embedded one's first start): a
    // missing SQLite file is made with its folder, both for the owner alone.
    static std::unique_ptr<db::Connection> create(const QString& url, const PasswordPrompt& prompt);
    // Opens the database for work: it must be one of this program's (only the
    // embedded one is made here, on first run), and is migrated to the current
    // schema; the embedded one gets the demo data on first run.
    static std::unique_ptr<db::Connection> openForWork(const QString& url, const PasswordPrompt& prompt);
};

} // namespace console
