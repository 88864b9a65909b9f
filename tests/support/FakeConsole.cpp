#include "support/FakeConsole.h"

#include "db/Connection.h"

#include <numeric>

void FakeConsole::setPrivilege(const QString& moduleCode, const QString& operation, bool granted)
{
    m_privileges.insert({moduleCode, operation}, granted);
}

void FakeConsole::setProduct(qint32 productId, qint32 warehouseId, const host::TProductDesc& p)
{
    m_productMap.insert({productId, warehouseId}, p);
}

int FakeConsole::totalServiceRequests() const
{
    return std::accumulate(m_requests.cbegin(), m_requests.cend(), 0);
}

bool FakeConsole::GetService(const QUuid& iid, void** out)
{
    ++m_requests[iid];
    if (!out)
        return false;
    *out = nullptr;
    // The console itself is not a service.
    if (m_missing.contains(iid) || iid == host::IID_IConsole || iid == host::IID_IInterface)
        return false;
    if (const auto it = m_services.constFind(iid); it != m_services.cend())
        return it.value()->QueryInterface(iid, out);
    return QueryInterface(iid, out);
}

void FakeConsole::SetActiveGrid(QWidget* grid)
{
    ++m_activeGridCalls;
    m_activeGrid = grid;
    if (onSetActiveGrid)
        onSetActiveGrid(grid);
}

bool FakeConsole::HasPrivilege(const QString& moduleCode, const QString& operation)
{
    m_privilegeCalls.append({moduleCode, operation});
    return m_privileges.value({moduleCode, operation}, m_defaultPrivilege);
}

void FakeConsole::Connect()
{
    ++m_connectCalls;
    if (m_connection)
        m_connection->connect();
}

bool FakeConsole::GetCurrentUser(host::TUserDesc& user, int reserved)
{
    Q_UNUSED(reserved);
    if (!m_user)
        return false;
    user = *m_user;
    return true;
}

template <class T>
bool FakeConsole::answer(QQueue<std::optional<T>>& queue, int& calls, T& out)
{
    ++calls;
    if (queue.isEmpty())
        return false;
    const std::optional<T> next = queue.dequeue();
    if (!next)
        return false;
    out = *next;
    return true;
}

bool FakeConsole::SelectPartner(host::TPartnerDesc& partner)
{
    return answer(m_partners, m_partnerPicks, partner);
}

bool FakeConsole::SelectProduct(host::TProductDesc& product)
{
    return answer(m_products, m_productPicks, product);
}

bool FakeConsole::GetProduct(qint32 productId, qint32 warehouseId, host::TProductDesc& product)
{
    m_getProductCalls.append({productId, warehouseId});
    const auto it = m_productMap.constFind({productId, warehouseId});
    if (it == m_productMap.cend())
        return false;
    product = *it;
    return true;
}

bool FakeConsole::SelectWarehouse(host::TWarehouseDesc& warehouse, int reserved)
{
    Q_UNUSED(reserved);
    return answer(m_warehouses, m_warehousePicks, warehouse);
}
