#include "console/services/SecurityService.h"

#include "db/Error.h"

namespace console {

bool SecurityService::HasPrivilege(const QString& moduleCode, const QString& operation)
{
    if (!m_session->user || !m_session->connection)
        return false;
    return UserAccounts(*m_session->connection).hasRight(m_session->user->id, moduleCode, operation);
}

db::Connection* SecurityService::GetConnection()
{
    return m_session->connection.get();
}

void SecurityService::Connect()
{
    if (!m_session->connection)
        throw db::Error(QStringLiteral("Program više nema vezu sa bazom podataka."));
    m_session->connection->connect();
}

bool SecurityService::GetCurrentUser(host::TUserDesc& user, int reserved)
{
    Q_UNUSED(reserved);
    if (!m_session->user)
        return false;
    user.UserID = m_session->user->id;
    user.FirstName = m_session->user->firstName;
    user.LastName = m_session->user->lastName;
    return true;
}

} // namespace console
