#pragma once

#include <QByteArray>
#include <QString>

namespace console {

// Reads a line for a command-line program: from the terminal, with the prompt
// on stderr, or, when stdin is not a terminal (a pipe, a test), the next line
// of stdin without a prompt. Throws db::Error when stdin ends first.
class TerminalPrompt {
public:
    static QString readLine(const QString& prompt);
    // The same without echo on a terminal: what is typed is never shown.
    static QByteArray readSecret(const QString& prompt);
    static bool isInteractive();
};

} // namespace console
