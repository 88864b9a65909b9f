#pragma once

#include "host/HostExport.h"

#include <QMessageBox>
#include <QString>
#include <functional>

namespace host {

enum class MessageKind { Error, Information, Warning, Confirmation };

// Shows a message box (parented to the active window) and answers the button
// pressed. Goes through the handler when one is set, so that tests answer
// without a modal loop.
VINDRA_HOST_EXPORT QMessageBox::StandardButton ShowMessage(const QString& text, MessageKind kind, QMessageBox::StandardButtons buttons);
// An error box with one OK button.
VINDRA_HOST_EXPORT void ShowError(const QString& text);
// An information box with one OK button.
VINDRA_HOST_EXPORT void ShowInfo(const QString& text);
// A question with OK and Cancel; true for OK.
VINDRA_HOST_EXPORT bool ShowConfirmation(const QString& text);

using MessageBoxHandler =
    std::function<QMessageBox::StandardButton(MessageKind kind, const QString& text, QMessageBox::StandardButtons buttons)>;
// Replaces the handler (an empty one restores the real boxes) and answers the
// one it replaces. The handler belongs to this binary: a plug-in loaded at run
// time shows its boxes through its own.
VINDRA_HOST_EXPORT MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace host
