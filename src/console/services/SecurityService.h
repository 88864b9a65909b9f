#pragma once

#include "console/Session.h"
#include "host/Services.h"

#include <memory>

namespace console {

// Rights from the table userright for the signed-in user; the connection is the
// console's shared one.
class SecurityService : public host::TInterfacedObject<host::ISecurityService> {
public:
    explicit SecurityService(std::shared_ptr<Session> session) : m_session(std::move(session)) {}

    // False when nobody is signed in. A database failure raises db::Error:
    // a right that could not be read is not granted silently either way.
    bool HasPrivilege(const QString& moduleCode, const QString& operation) override;
    db::Connection* GetConnection() override;
    // Opens the connection again when it is closed; raises db::Error when it cannot.
    void Connect() override;
    bool GetCurrentUser(host::TUserDesc& user, int reserved) override;

private:
    std::shared_ptr<Session> m_session;
};

} // namespace console
