#pragma once

#include "host/HostExport.h"
#include "host/Interfaces.h"

class QWidget;

namespace host {

inline const QUuid IID_IConsole{"{425CE2C4-F8DA-4698-B525-04F2EAE92B7E}"};

// The host as a module sees it: services by interface id, and the grid the
// host's commands (export, print of the list) work on.
class VINDRA_HOST_EXPORT IConsole : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_IConsole; }

    // Writes a counted pointer of the requested service's interface type into
    // *out; false (and nullptr) when the host has no such service.
    virtual bool GetService(const QUuid& iid, void** out) = 0;
    // The grid of the viewer now shown, or nullptr when it is hidden. The
    // console does not own it.
    virtual void SetActiveGrid(QWidget* grid) = 0;

    // The typed form: GetService(service) for a ComPtr of a service interface.
    template <class T>
    bool GetService(ComPtr<T>& out)
    {
        void* raw = nullptr;
        const bool found = GetService(T::iid(), &raw);
        out.attach(found ? static_cast<T*>(raw) : nullptr);
        return found && out;
    }
};

} // namespace host
