#pragma once

#include "console/CommandLine.h"
#include "console/DatabaseSetup.h"
#include "console/UserAccounts.h"

#include <QTextStream>

class QWidget;

namespace console {

class HostConsole;
class WorkstationDatabase;

// What `vindra` does with its command line: the main window, a screenshot of
// it, `init`, `user add`, or a module's command. Database failures pass as
// db::Error to main, which shows them.
class Application {
public:
    explicit Application(CommandLine commandLine);
    int run();

private:
    int runWindow();
    int runInit();
    int runUser();
    int runModuleCommand();
    int runIoCommand();

    // Signs in on the open console: the operating-system user on the embedded
    // database, otherwise by name and password (a dialog, or for commands
    // VINDRA_USER / VINDRA_PASSWORD or prompts). False when the user gave up.
    bool signIn(HostConsole& console, bool window);
    // The user a command runs as: the operating-system user on the embedded
    // database, otherwise VINDRA_USER / VINDRA_PASSWORD or what is typed.
    static UserAccount commandUser(db::Connection& c);
    QString pluginDirectory() const;
    // The database a command works on: --database, else the saved connection, else the embedded one.
    std::unique_ptr<db::Connection> openForCommand() const;
    // "Veza sa bazom...": saves a new choice and offers to start again with it.
    void changeConnection(WorkstationDatabase& workstation, QWidget& window);
    void restart() const;

    static QByteArray askPasswordInWindow(const db::ConnectionUrl& url);
    static QByteArray askPasswordOnTerminal(const db::ConnectionUrl& url);

    CommandLine m_cl;
    QTextStream m_out;
    QTextStream m_err;
    QString m_databaseText; // the URL of the open database, never with a password
    bool m_restart = false;
};

} // namespace console
