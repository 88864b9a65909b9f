#pragma once

#include "console/Session.h"
#include "host/Services.h"

#include <memory>

namespace console {

// The partner picker over the host's partner table.
class PartnerService : public host::TInterfacedObject<host::IPartnerService> {
public:
    explicit PartnerService(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    bool SelectPartner(host::TPartnerDesc& partner) override;

private:
    std::shared_ptr<Session> m_session;
};

} // namespace console
