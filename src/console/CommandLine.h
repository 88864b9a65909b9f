#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace console {

// What `vindra` was asked to do. --database and --plugins may stand anywhere,
// also among a command's own words; they are the console's and are taken out
// before the command sees its arguments.
struct CommandLine {
    QString databaseUrl;   // empty: the embedded default database
    QString pluginDir;     // empty: the folder next to the executable
    QString command;       // empty: open the main window
    QStringList args;      // the words after the command
    QString screenshot;    // --screenshot FILE
    QSize size{1280, 800}; // --size WxH
    QString openNumber;    // --open NUMBER
    bool help = false;
    QString error;         // set when the words cannot be read

    static CommandLine parse(const QStringList& words);
    bool isGui() const { return command.isEmpty(); }
    static QString usage();
};

} // namespace console
