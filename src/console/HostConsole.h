#pragma once

#include "console/Session.h"
#include "host/Console.h"
#include "host/Services.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace console {

class SecurityService;
class PartnerService;
class ProductService;
class WarehouseService;

// The console the modules are handed: it owns the program's one database
// connection and answers the host services over it.
class HostConsole : public host::TInterfacedObject<host::IConsole> {
public:
    explicit HostConsole(std::unique_ptr<db::Connection> connection);

    void signIn(const UserAccount& user);
    const std::optional<UserAccount>& currentUser() const { return m_session->user; }
    db::Connection* connection() const { return m_session->connection.get(); }
    // The grid the shown viewer handed over; null while none is shown.
    QWidget* activeGrid() const { return m_activeGrid; }
    // Closes and drops the connection, once no module uses it any more.
    void close();

    using host::IConsole::GetService;
    bool GetService(const QUuid& iid, void** out) override;
    void SetActiveGrid(QWidget* grid) override;

private:
    ~HostConsole() override;

    std::shared_ptr<Session> m_session;
    host::ComPtr<SecurityService> m_security;
    host::ComPtr<PartnerService> m_partners;
    host::ComPtr<ProductService> m_products;
    host::ComPtr<WarehouseService> m_warehouses;
    host::ComPtr<host::IReportService> m_reports;
    QPointer<QWidget> m_activeGrid;
};

} // namespace console
