#include "host/TCustomNavigator.h"

namespace host {

TCustomNavigator::TCustomNavigator(IConsole* console) : m_console(console) {}

void TCustomNavigator::ShowNavigator()
{
    if (QWidget* frame = ensureFrame())
        frame->show();
}

void TCustomNavigator::HideNavigator()
{
    if (m_frame)
        m_frame->hide();
}

QWidget* TCustomNavigator::GetFrame()
{
    return ensureFrame();
}

void TCustomNavigator::BeforeDestruction()
{
    destroyFrame();
}

} // namespace host
