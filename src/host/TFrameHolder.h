#pragma once

#include "host/HostExport.h"

#include <QPointer>
#include <QWidget>

namespace host {

// The frame of a viewer or navigator: created through InternalCreateFrame the
// first time it is needed, destroyed through InternalDestroyFrame when its
// holder goes. The holder owns the frame (created without a parent); the host
// only reparents it for display. The QPointer notices a frame deleted behind
// the holder's back, so nothing is deleted twice.
class VINDRA_HOST_EXPORT TFrameHolder {
public:
    TFrameHolder() = default;
    TFrameHolder(const TFrameHolder&) = delete;
    TFrameHolder& operator=(const TFrameHolder&) = delete;

protected:
    virtual ~TFrameHolder();

    // Creates the frame and stores it in m_frame (and whatever else the frame
    // brings, such as its action list).
    virtual void InternalCreateFrame() = 0;
    // Frees the frame; the default deletes it.
    virtual void InternalDestroyFrame();

    // The frame, created first if there is none yet.
    QWidget* ensureFrame();
    // Runs InternalDestroyFrame when there is a frame, then forgets it.
    void destroyFrame();

    QPointer<QWidget> m_frame;
};

} // namespace host
