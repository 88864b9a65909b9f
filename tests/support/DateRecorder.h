#pragma once

#include "host/GetDate.h"

#include <QQueue>
#include <QVector>
#include <optional>

// Answers the date picker while it lives, from a queue (a date, or cancelled;
// an empty queue cancels), and records the date it was opened on; restores
// the previous handler when it goes.
class DateRecorder {
public:
    DateRecorder();
    ~DateRecorder();
    DateRecorder(const DateRecorder&) = delete;
    DateRecorder& operator=(const DateRecorder&) = delete;

    void choose(const QDate& date) { m_answers.enqueue(date); }
    void cancel() { m_answers.enqueue(std::nullopt); }
    // The dates the picker was opened on, in order.
    const QVector<QDate>& opened() const { return m_opened; }

private:
    QQueue<std::optional<QDate>> m_answers;
    QVector<QDate> m_opened;
    host::GetDateHandler m_previous;
};
