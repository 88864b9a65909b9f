#pragma once

#include <QString>
#include <functional>

namespace widgets {

// The controls ask and tell the user through these two hooks, so that they
// need no host: by default they open a QMessageBox; the host points them at
// its own message boxes (and tests answer them without a modal loop).
using ConfirmHandler = std::function<bool(const QString& text)>;
using ErrorHandler = std::function<void(const QString& text)>;

// Each returns the handler it replaces; an empty function restores the default.
ConfirmHandler setConfirmHandler(ConfirmHandler handler);
ErrorHandler setErrorHandler(ErrorHandler handler);

bool confirm(const QString& text);
// The question asked before a record is deleted.
QString deleteRecordQuestion();
void showError(const QString& text);

} // namespace widgets
