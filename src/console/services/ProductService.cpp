#include "console/services/ProductService.h"

#include "console/pickers/ProductPicker.h"

#include <QApplication>
#include <QSqlQuery>

namespace console {

bool ProductService::SelectProduct(host::TProductDesc& product)
{
    if (!m_session->connection)
        return false;
    const auto dialog = ProductPicker::create(*m_session->connection, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted)
        return false;
    return ProductPicker::record(*dialog, product);
}

bool ProductService::GetProduct(qint32 productId, qint32 warehouseId, host::TProductDesc& product)
{
    Q_UNUSED(warehouseId);
    if (!m_session->connection)
        return false;
    QSqlQuery q = m_session->connection->exec(
        QStringLiteral("SELECT productid, name, price, tax FROM product WHERE productid = :id"),
        {{QStringLiteral("id"), productId}});
    if (!q.next())
        return false;
    product.ProductID = db::toInt32(q.value(0), QStringLiteral("productid"));
    product.Name = q.value(1).toString();
    product.Price = q.value(2).toDouble();
    product.Tax = q.value(3).toDouble();
    return true;
}

} // namespace console
