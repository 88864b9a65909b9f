#pragma once

#include "host/MessageBox.h"

#include <QQueue>
#include <QVector>

// Answers the message boxes shown while it lives, from a queue, and records
// them; restores the previous handler when it goes. A box with no queued answer
// gets what Esc would give: Cancel, else No, else its only button.
class MessageBoxRecorder {
public:
    struct Shown {
        host::MessageKind kind;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void answer(QMessageBox::StandardButton button) { m_answers.enqueue(button); }
    const QVector<Shown>& shown() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    // The texts shown, in order.
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QQueue<QMessageBox::StandardButton> m_answers;
    QVector<Shown> m_shown;
    host::MessageBoxHandler m_previous;
};
