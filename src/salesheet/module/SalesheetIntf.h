#pragma once

#include "host/Interfaces.h"

inline const QUuid IID_ISalesheet{"{F0FCC29C-C2B3-4209-9B77-E98B131C6791}"};

// Marks the sales sheet snap-in: a host or another module that holds a snap-in
// asks for this interface to know it is this module's. It has no operations.
class ISalesheet : public virtual host::IInterface {
public:
    static const QUuid& iid() { return IID_ISalesheet; }
};
