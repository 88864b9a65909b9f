#include "support/DateRecorder.h"

DateRecorder::DateRecorder()
{
    m_previous = host::SetGetDateHandler([this](QDate& date) {
        m_opened.append(date);
        const std::optional<QDate> next = m_answers.isEmpty() ? std::nullopt : m_answers.dequeue();
        if (!next)
            return false;
        date = *next;
        return true;
    });
}

DateRecorder::~DateRecorder()
{
    host::SetGetDateHandler(std::move(m_previous));
}
