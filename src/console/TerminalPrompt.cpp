#include "console/TerminalPrompt.h"

#include "db/Error.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace console {

namespace {

// Turns the terminal's echo off for its lifetime, and back on on every exit.
class EchoOff {
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

QByteArray readRawLine(const QString& prompt)
{
    if (TerminalPrompt::isInteractive()) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    std::string line;
    if (!std::getline(std::cin, line))
        throw db::Error(QStringLiteral("Unos je prekinut: %1").arg(prompt.trimmed()));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QByteArray out(line.data(), qsizetype(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return out;
}

} // namespace

bool TerminalPrompt::isInteractive()
{
    return isatty(STDIN_FILENO) == 1;
}

QString TerminalPrompt::readLine(const QString& prompt)
{
    return QString::fromUtf8(readRawLine(prompt)).trimmed();
}

QByteArray TerminalPrompt::readSecret(const QString& prompt)
{
    if (!isInteractive())
        return readRawLine(prompt);
    EchoOff quiet;
    return readRawLine(prompt);
}

} // namespace console
