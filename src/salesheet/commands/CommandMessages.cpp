#include "commands/CommandMessages.h"

#include <QTextStream>

int refuse(QTextStream& err, const QString& message)
{
    err << message << '\n';
    err.flush();
    return 1;
}

CommandMessages::CommandMessages(QTextStream& err)
{
    m_previous = host::SetMessageBoxHandler(
        [this, &err](host::MessageKind kind, const QString& text, QMessageBox::StandardButtons buttons) {
            if (kind == host::MessageKind::Error || kind == host::MessageKind::Warning)
                ++m_refusals;
            err << text << '\n';
            err.flush();
            if (buttons.testFlag(QMessageBox::Cancel))
                return QMessageBox::Cancel;
            if (buttons.testFlag(QMessageBox::No))
                return QMessageBox::No;
            return QMessageBox::Ok;
        });
}

CommandMessages::~CommandMessages()
{
    host::SetMessageBoxHandler(std::move(m_previous));
}
