#pragma once

#include "console/Session.h"
#include "host/Services.h"

#include <memory>

namespace console {

// Products from the host's product table: the picker, and one product by id.
class ProductService : public host::TInterfacedObject<host::IProductService> {
public:
    explicit ProductService(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    bool SelectProduct(host::TProductDesc& product) override;
    // Name, price and tax rate of the product; false when there is no such
    // product. Prices are the same in every warehouse: the host keeps no
    // warehouse prices, so the warehouse does not change the answer.
    bool GetProduct(qint32 productId, qint32 warehouseId, host::TProductDesc& product) override;

private:
    std::shared_ptr<Session> m_session;
};

} // namespace console
