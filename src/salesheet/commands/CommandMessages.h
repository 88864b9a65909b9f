#pragma once

#include "host/MessageBox.h"

class QString;
class QTextStream;

// Writes a command's refusal on err; the exit code of a refusal, 1.
int refuse(QTextStream& err, const QString& message);

// For the time of a command, what the data module would show in a message box
// (a refused right, a missing service) is written on err, and a question is
// answered with its safe button: nobody is there to press one.
class CommandMessages {
public:
    explicit CommandMessages(QTextStream& err);
    ~CommandMessages();
    CommandMessages(const CommandMessages&) = delete;
    CommandMessages& operator=(const CommandMessages&) = delete;

    // Whether an error or a warning was written.
    bool anyRefusal() const { return m_refusals > 0; }

private:
    host::MessageBoxHandler m_previous;
    int m_refusals = 0;
};
