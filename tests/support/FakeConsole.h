#pragma once

#include "host/Console.h"
#include "host/Services.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QQueue>
#include <QSet>
#include <QVector>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

// A console for tests: it is its own security, partner, product and warehouse
// service, and answers from a script the test writes beforehand. It counts
// and records what the code under test asked.
class FakeConsole : public host::TInterfacedObject<host::IConsole, host::ISecurityService, host::IPartnerService,
                                                   host::IProductService, host::IWarehouseService> {
public:
    // --- script ---
    // Signed-in user; none by default.
    void signIn(const host::TUserDesc& user) { m_user = user; }
    void signOut() { m_user.reset(); }
    // Rights: every right has the default answer unless set one by one.
    void setDefaultPrivilege(bool granted) { m_defaultPrivilege = granted; }
    void setPrivilege(const QString& moduleCode, const QString& operation, bool granted);
    // Picker answers, used in order; an empty queue answers "cancelled".
    void pickPartner(const host::TPartnerDesc& p) { m_partners.enqueue(p); }
    void cancelPartner() { m_partners.enqueue(std::nullopt); }
    void pickProduct(const host::TProductDesc& p) { m_products.enqueue(p); }
    void cancelProduct() { m_products.enqueue(std::nullopt); }
    void pickWarehouse(const host::TWarehouseDesc& w) { m_warehouses.enqueue(w); }
    void cancelWarehouse() { m_warehouses.enqueue(std::nullopt); }
    // GetProduct's answers by product and warehouse.
    void setProduct(qint32 productId, qint32 warehouseId, const host::TProductDesc& p);
    // GetService answers false for this interface id.
    void removeService(const QUuid& iid) { m_missing.insert(iid); }
    // A further service GetService hands out (a report service, say).
    void addService(const QUuid& iid, const host::ComPtr<host::IInterface>& service) { m_services.insert(iid, service); }
    // The connection GetConnection hands out; owned by the test. Connect opens it.
    void setConnection(db::Connection* c) { m_connection = c; }
    // Called on every SetActiveGrid, to observe the moment of the call.
    std::function<void(QWidget*)> onSetActiveGrid;

    // --- record ---
    int serviceRequests(const QUuid& iid) const { return m_requests.value(iid); }
    int totalServiceRequests() const;
    int connectCalls() const { return m_connectCalls; }
    const QVector<QPair<QString, QString>>& privilegeCalls() const { return m_privilegeCalls; }
    int partnerPicks() const { return m_partnerPicks; }
    int productPicks() const { return m_productPicks; }
    int warehousePicks() const { return m_warehousePicks; }
    const QVector<QPair<qint32, qint32>>& getProductCalls() const { return m_getProductCalls; }
    int setActiveGridCalls() const { return m_activeGridCalls; }
    QWidget* activeGrid() const { return m_activeGrid; }

    // --- IConsole ---
    using host::IConsole::GetService;
    bool GetService(const QUuid& iid, void** out) override;
    void SetActiveGrid(QWidget* grid) override;

    // --- services ---
    bool HasPrivilege(const QString& moduleCode, const QString& operation) override;
    db::Connection* GetConnection() override { return m_connection; }
    void Connect() override;
    bool GetCurrentUser(host::TUserDesc& user, int reserved) override;
    bool SelectPartner(host::TPartnerDesc& partner) override;
    bool SelectProduct(host::TProductDesc& product) override;
    bool GetProduct(qint32 productId, qint32 warehouseId, host::TProductDesc& product) override;
    bool SelectWarehouse(host::TWarehouseDesc& warehouse, int reserved) override;

private:
    template <class T>
    static bool answer(QQueue<std::optional<T>>& queue, int& calls, T& out);

    std::optional<host::TUserDesc> m_user;
    bool m_defaultPrivilege = false;
    QHash<QPair<QString, QString>, bool> m_privileges;
    QQueue<std::optional<host::TPartnerDesc>> m_partners;
    QQueue<std::optional<host::TProductDesc>> m_products;
    QQueue<std::optional<host::TWarehouseDesc>> m_warehouses;
    QMap<QPair<qint32, qint32>, host::TProductDesc> m_productMap;
    QSet<QUuid> m_missing;
    QHash<QUuid, host::ComPtr<host::IInterface>> m_services;
    db::Connection* m_connection = nullptr;

    QHash<QUuid, int> m_requests;
    int m_connectCalls = 0;
    QVector<QPair<QString, QString>> m_privilegeCalls;
    int m_partnerPicks = 0;
    int m_productPicks = 0;
    int m_warehousePicks = 0;
    QVector<QPair<qint32, qint32>> m_getProductCalls;
    int m_activeGridCalls = 0;
    QWidget* m_activeGrid = nullptr;
};
