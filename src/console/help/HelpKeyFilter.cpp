#include "console/help/HelpKeyFilter.h"

#include "console/help/HelpSystem.h"
#include "host/HelpContext.h"

#include <QKeyEvent>
#include <QWidget>

namespace console {

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !widget)
        return false;
    HelpSystem::instance().showContext(host::help::contextOf(widget));
    return true;
}

} // namespace console
