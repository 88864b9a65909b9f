#include "data/SheetMaterialValues.h"

#include "db/Connection.h"
#include "data/Money.h"

SheetMaterialValues::SheetMaterialValues(db::Connection& connection, qint64 sheetId)
{
    // Through the items, so that a sub-item belongs to the item it names as its
    // parent, as the item's own calculation reads it.
    QSqlQuery q = connection.exec(QStringLiteral(
        "SELECT ss.parentid, ss.salesheetsubitemid, ss.quantity, p.price, si.price "
        "FROM salesheetitem AS si "
        "JOIN salesheetsubitem AS ss ON ss.parentid = si.salesheetitemid "
        "LEFT JOIN product AS p ON p.productid = ss.productid "
        "WHERE si.salesheetid = :sheet "
        "ORDER BY ss.parentid, ss.salesheetsubitemid"),
        {{QStringLiteral("sheet"), sheetId}});
    while (q.next()) {
        const qint64 itemId = q.value(0).toLongLong();
        const qint64 subitemId = q.value(1).toLongLong();
        Item& item = m_items[itemId];
        item.storedPrice = q.value(4);
        item.lines.append({subitemId, q.value(2), q.value(3)});
        m_itemOfSubitem.insert(subitemId, itemId);
    }
}

double SheetMaterialValues::materialValue(qint64 itemId) const
{
    const auto it = m_items.constFind(itemId);
    if (it == m_items.cend())
        return 0;
    double sum = 0;
    for (const Line& line : it->lines)
        sum += MaterialLineValue(line.quantity, line.price);
    return sum;
}

std::optional<double> SheetMaterialValues::storedPrice(qint64 itemId) const
{
    const auto it = m_items.constFind(itemId);
    if (it == m_items.cend() || it->storedPrice.isNull())
        return std::nullopt;
    return it->storedPrice.toDouble();
}

void SheetMaterialValues::setQuantity(qint64 subitemId, double quantity)
{
    const auto owner = m_itemOfSubitem.constFind(subitemId);
    if (owner == m_itemOfSubitem.cend())
        return;
    for (Line& line : m_items[*owner].lines)
        if (line.subitemId == subitemId)
            line.quantity = quantity;
}

void SheetMaterialValues::setStoredPrice(qint64 itemId, double price)
{
    const auto it = m_items.find(itemId);
    if (it != m_items.end())
        it->storedPrice = price;
}
