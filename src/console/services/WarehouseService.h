#pragma once

#include "console/Session.h"
#include "host/Services.h"

#include <memory>

namespace console {

// The warehouse picker over the host's warehouse table.
class WarehouseService : public host::TInterfacedObject<host::IWarehouseService> {
public:
    explicit WarehouseService(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    bool SelectWarehouse(host::TWarehouseDesc& warehouse, int reserved) override;

private:
    std::shared_ptr<Session> m_session;
};

} // namespace console
