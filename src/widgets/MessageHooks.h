#pragma once

#include "widgets/WidgetsExport.h"

#include <QString>
#include <functional>

namespace widgets {

// The controls ask and tell the user through these two hooks, so that they
// need no host: by default they open a QMessageBox; the host points them at
// its own message boxes (and tests answer them without a modal loop).
using ConfirmHandler = std::function<bool(const QString& text)>;
using ErrorHandler = std::function<void(const QString& text)>;

// Each returns the handler it replaces; an empty function restores the default.
VINDRA_WIDGETS_EXPORT ConfirmHandler setConfirmHandler(ConfirmHandler handler);
VINDRA_WIDGETS_EXPORT ErrorHandler setErrorHandler(ErrorHandler handler);

VINDRA_WIDGETS_EXPORT bool confirm(const QString& text);
// The question asked before a record is deleted.
VINDRA_WIDGETS_EXPORT QString deleteRecordQuestion();
VINDRA_WIDGETS_EXPORT void showError(const QString& text);

} // namespace widgets
