#include "support/MessageBoxRecorder.h"

#include <QStringList>

namespace {

QMessageBox::StandardButton escapeAnswer(QMessageBox::StandardButtons buttons)
{
    for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

} // namespace

MessageBoxRecorder::MessageBoxRecorder()
{
    m_previous = host::SetMessageBoxHandler(
        [this](host::MessageKind kind, const QString& text, QMessageBox::StandardButtons buttons) {
            m_shown.append({kind, text, buttons});
            return m_answers.isEmpty() ? escapeAnswer(buttons) : m_answers.dequeue();
        });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    host::SetMessageBoxHandler(std::move(m_previous));
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.text;
    return out;
}
