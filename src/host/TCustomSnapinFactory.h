#pragma once

#include "host/HostExport.h"
#include "host/Snapin.h"

namespace host {

// Base of a module's snap-in factory. CreateSnapin is the module's; the factory
// holds the snap-in it hands out, so releasing the last factory reference
// releases the snap-in (and what the snap-in holds) at that moment.
class VINDRA_HOST_EXPORT TCustomSnapinFactory : public TInterfacedObject<ISnapinFactory> {
protected:
    ComPtr<ISnapin> m_snapin;
};

} // namespace host
