#include "host/HelpContext.h"

#include <QVariant>
#include <QWidget>

namespace host::help {

namespace {
const char* const property = "vindraHelpContext";
}

void setContext(QWidget* widget, Context context)
{
    widget->setProperty(property, static_cast<int>(context));
}

int contextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(property);
        if (v.isValid())
            return v.toInt();
    }
    return 0;
}

} // namespace host::help
