#include "widgets/MessageHooks.h"

#include <QApplication>
#include <QMessageBox>

namespace widgets {

namespace {

ConfirmHandler& confirmHandler()
{
    static ConfirmHandler handler;
    return handler;
}

ErrorHandler& errorHandler()
{
    static ErrorHandler handler;
    return handler;
}

} // namespace

ConfirmHandler setConfirmHandler(ConfirmHandler handler)
{
    return std::exchange(confirmHandler(), std::move(handler));
}

ErrorHandler setErrorHandler(ErrorHandler handler)
{
    return std::exchange(errorHandler(), std::move(handler));
}

bool confirm(const QString& text)
{
    if (confirmHandler())
        return confirmHandler()(text);
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationDisplayName(), text,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

QString deleteRecordQuestion()
{
    return QStringLiteral("Obrisati zapis?");
}

void showError(const QString& text)
{
    if (errorHandler()) {
        errorHandler()(text);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
}

} // namespace widgets
