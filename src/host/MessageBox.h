#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

namespace host {

enum class MessageKind { Error, Information, Warning, Confirmation };

// Shows a message box (parented to the active window) and answers the button
// pressed. Goes through the handler when one is set, so that tests answer
// without a modal loop.
QMessageBox::StandardButton ShowMessage(const QString& text, MessageKind kind, QMessageBox::StandardButtons buttons);
// An error box with one OK button.
void ShowError(const QString& text);
// An information box with one OK button.
void ShowInfo(const QString& text);
// A question with OK and Cancel; true for OK.
bool ShowConfirmation(const QString& text);

using MessageBoxHandler =
    std::function<QMessageBox::StandardButton(MessageKind kind, const QString& text, QMessageBox::StandardButtons buttons)>;
// Replaces the handler (an empty one restores the real boxes) and answers the
// one it replaces. The handler belongs to this binary: a plug-in loaded at run
// time shows its boxes through its own.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace host
