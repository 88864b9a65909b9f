#include "host/MessageBox.h"

#include "host/HostTexts.h"
#include "widgets/MessageHooks.h"

#include <QApplication>

namespace host {

namespace {

MessageBoxHandler& handler()
{
    static MessageBoxHandler h;
    return h;
}

QMessageBox::StandardButton showBox(MessageKind kind, const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString title = _CMN_TITLE_ERROR;
    switch (kind) {
    case MessageKind::Error:
        break;
    case MessageKind::Information:
        icon = QMessageBox::Information;
        title = _CMN_TITLE_INFO;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        title = _CMN_TITLE_WARNING;
        break;
    case MessageKind::Confirmation:
        icon = QMessageBox::Question;
        title = _CMN_TITLE_CONFIRM;
        break;
    }
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

QMessageBox::StandardButton ShowMessage(const QString& text, MessageKind kind, QMessageBox::StandardButtons buttons)
{
    if (const MessageBoxHandler& h = handler())
        return h(kind, text, buttons);
    return showBox(kind, text, buttons);
}

void ShowError(const QString& text)
{
    ShowMessage(text, MessageKind::Error, QMessageBox::Ok);
}

void ShowInfo(const QString& text)
{
    ShowMessage(text, MessageKind::Information, QMessageBox::Ok);
}

bool ShowConfirmation(const QString& text)
{
    return ShowMessage(text, MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h)
{
    return std::exchange(handler(), std::move(h));
}

namespace {

// The data-aware controls ask and warn through these boxes as well, so that a
// test's handler answers a grid's delete question too.
[[maybe_unused]] const bool widgetMessagesRouted = [] {
    widgets::setConfirmHandler(&ShowConfirmation);
    widgets::setErrorHandler(&ShowError);
    return true;
}();

} // namespace

} // namespace host
