#include "ui/DialogPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace DialogPlacement {

namespace {

// The frame's size is not known before the first show; the client area is.
void centerOn(QWidget* dialog, const QRect& area)
{
    QRect r(QPoint(), dialog->size());
    r.moveCenter(area.center());
    dialog->move(r.topLeft());
}

QWidget* mainWindow(const QWidget* dialog)
{
    if (QWidget* owner = dialog->parentWidget())
        return owner->window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

void CenterOnScreen(QWidget* dialog)
{
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (screen)
        centerOn(dialog, screen->availableGeometry());
}

void CenterOnMainWindow(QWidget* dialog)
{
    if (const QWidget* w = mainWindow(dialog); w && w->isVisible())
        centerOn(dialog, w->frameGeometry());
    else
        CenterOnScreen(dialog);
}

} // namespace DialogPlacement
