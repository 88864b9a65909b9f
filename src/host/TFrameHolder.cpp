#include "host/TFrameHolder.h"

namespace host {

TFrameHolder::~TFrameHolder()
{
    // Only a holder destroyed without BeforeDestruction gets here with a frame;
    // the virtual call reaches this class's own InternalDestroyFrame.
    destroyFrame();
}

void TFrameHolder::InternalDestroyFrame()
{
    delete m_frame.data();
}

QWidget* TFrameHolder::ensureFrame()
{
    if (!m_frame)
        InternalCreateFrame();
    return m_frame;
}

void TFrameHolder::destroyFrame()
{
    if (m_frame)
        InternalDestroyFrame();
    m_frame = nullptr;
}

} // namespace host
