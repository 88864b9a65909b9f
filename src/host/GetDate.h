#pragma once

#include "host/HostExport.h"

#include <QDate>
#include <functional>

namespace host {

// A modal calendar opened on `date`; true when a date was chosen, which is then
// in `date`. Cancelling leaves it as it was. Goes through the handler when
// one is set, so that tests answer without a modal loop.
VINDRA_HOST_EXPORT bool GetDate(QDate& date);

using GetDateHandler = std::function<bool(QDate& date)>;
// Replaces the handler (an empty one restores the real dialog) and answers the
// one it replaces.
VINDRA_HOST_EXPORT GetDateHandler SetGetDateHandler(GetDateHandler handler);

} // namespace host
