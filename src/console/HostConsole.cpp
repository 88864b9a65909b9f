#include "console/HostConsole.h"

#include "console/report/ReportService.h"
#include "console/services/PartnerService.h"
#include "console/services/ProductService.h"
#include "console/services/SecurityService.h"
#include "console/services/WarehouseService.h"

namespace console {

HostConsole::HostConsole(std::unique_ptr<db::Connection> connection)
    : m_session(std::make_shared<Session>())
{
    m_session->connection = std::move(connection);
    m_security = host::makeInterfaced<SecurityService>(m_session);
    m_partners = host::makeInterfaced<PartnerService>(m_session);
    m_products = host::makeInterfaced<ProductService>(m_session);
    m_warehouses = host::makeInterfaced<WarehouseService>(m_session);
    m_reports = host::makeInterfaced<ReportService>(m_session->connection.get());
}

HostConsole::~HostConsole() = default;

void HostConsole::signIn(const UserAccount& user)
{
    m_session->user = user;
}

void HostConsole::close()
{
    // The report service reads the company block over the connection.
    m_reports = nullptr;
    m_session->connection.reset();
}

bool HostConsole::GetService(const QUuid& iid, void** out)
{
    if (!out)
        return false;
    *out = nullptr;
    if (iid == host::IID_ISecurityService)
        return host::provideInterface<host::ISecurityService>(m_security.get(), out);
    if (iid == host::IID_IPartnerService)
        return host::provideInterface<host::IPartnerService>(m_partners.get(), out);
    if (iid == host::IID_IProductService)
        return host::provideInterface<host::IProductService>(m_products.get(), out);
    if (iid == host::IID_IWarehouseService)
        return host::provideInterface<host::IWarehouseService>(m_warehouses.get(), out);
    if (iid == host::IID_IReportService && m_reports)
        return host::provideInterface<host::IReportService>(m_reports.get(), out);
    return false;
}

void HostConsole::SetActiveGrid(QWidget* grid)
{
    m_activeGrid = grid;
}

} // namespace console
