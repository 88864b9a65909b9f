#include "host/TCustomViewer.h"

namespace host {

TCustomViewer::TCustomViewer(IConsole* console) : m_console(console) {}

void TCustomViewer::Load(ISnapin* snapin)
{
    Q_UNUSED(snapin);
}

void TCustomViewer::Show()
{
    if (QWidget* frame = ensureFrame())
        frame->show();
}

void TCustomViewer::Hide()
{
    if (m_frame)
        m_frame->hide();
}

TActionList* TCustomViewer::GetActionList()
{
    ensureFrame();
    return m_actionList.data();
}

QWidget* TCustomViewer::GetFrame()
{
    return ensureFrame();
}

void TCustomViewer::BeforeDestruction()
{
    destroyFrame();
    m_actionList = nullptr;
}

} // namespace host
