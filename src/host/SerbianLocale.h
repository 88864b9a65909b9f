#pragma once

#include "host/HostExport.h"

#include <QLocale>

namespace host {

// Serbian, Latin script, as used in Serbia.
VINDRA_HOST_EXPORT QLocale SerbianLocale();

// Everything the toolkit itself shows is Serbian from here on: dates, month
// and day names and numbers through the default locale, and the standard
// buttons, context menus and Qt's own dialogs through a translator of the
// toolkit's texts. Run once the application object exists; running it again
// changes nothing.
VINDRA_HOST_EXPORT void UseSerbian();

// The Serbian text of one of the toolkit's own texts, or a null string for
// a text that has none.
VINDRA_HOST_EXPORT QString SerbianQtText(const char* context, const char* sourceText);

} // namespace host
