#pragma once

#include "host/HostExport.h"
#include "host/Interfaces.h"
#include "host/Records.h"
#include "host/TReportEngine.h"

#include <memory>

class QWidget;

namespace db {
class Connection;
}

namespace host {

inline const QUuid IID_ISecurityService{"{3495C3AC-F17F-440C-8571-96AAA091CAF2}"};
inline const QUuid IID_IPartnerService{"{4C48317F-19A9-439E-BC43-E5F13DB4962C}"};
inline const QUuid IID_IProductService{"{0C33E181-9974-44A7-86FB-422B454F6ED8}"};
inline const QUuid IID_IWarehouseService{"{AB67CF11-68E8-4231-95E5-96D5A1D9F173}"};
inline const QUuid IID_IReportService{"{843E8509-F2CC-4AFC-8989-D091B279B832}"};

// The services a module reaches through IConsole::GetService. A picker
// (Select...) answers true when a choice was made and the record is filled;
// false leaves the record untouched.

class VINDRA_HOST_EXPORT ISecurityService : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_ISecurityService; }

    // Whether the signed-in user holds the right; false means refused.
    virtual bool HasPrivilege(const QString& moduleCode, const QString& operation) = 0;
    // The shared connection, owned by the host; open after Connect.
    virtual db::Connection* GetConnection() = 0;
    virtual void Connect() = 0;
    // False when nobody is signed in. `reserved` is 0.
    virtual bool GetCurrentUser(TUserDesc& user, int reserved) = 0;
};

class VINDRA_HOST_EXPORT IPartnerService : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_IPartnerService; }

    virtual bool SelectPartner(TPartnerDesc& partner) = 0;
};

class VINDRA_HOST_EXPORT IProductService : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_IProductService; }

    virtual bool SelectProduct(TProductDesc& product) = 0;
    // The product as sold from the warehouse; false when there is no such product.
    virtual bool GetProduct(qint32 productId, qint32 warehouseId, TProductDesc& product) = 0;
};

class VINDRA_HOST_EXPORT IWarehouseService : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_IWarehouseService; }

    // `reserved` is 0.
    virtual bool SelectWarehouse(TWarehouseDesc& warehouse, int reserved) = 0;
};

class VINDRA_HOST_EXPORT IReportService : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_IReportService; }

    // A report engine for one job; its dialogs are parented to owner.
    virtual std::unique_ptr<TReportEngine> CreateReportEngine(QWidget* owner) = 0;
    // A report engine for one job that writes the report to a PDF file
    // instead of showing it.
    virtual std::unique_ptr<TReportEngine> CreatePdfReportEngine(const QString& pdfPath) = 0;
};

} // namespace host
