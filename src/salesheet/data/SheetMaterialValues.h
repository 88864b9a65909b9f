#pragma once

#include <QHash>
#include <QVariant>
#include <QVector>
#include <optional>

namespace db {
class Connection;
}

// The material values of all items of one sheet, read in one statement: every
// sub-item of the sheet's items with its product's price, and each item's stored
// price. It serves one operation that goes through all of a sheet's items (a
// save, a refresh of the totals) and is dropped when that operation ends, since
// another workstation may change prices and sub-items in between.
class SheetMaterialValues {
public:
    SheetMaterialValues(db::Connection& connection, qint64 sheetId);

    // The sum over the item's sub-items, in the order of their ids, of quantity
    // times product price rounded to two decimals; 0 for an item without any.
    double materialValue(qint64 itemId) const;
    // The item's price column as read; none for an item without sub-items.
    std::optional<double> storedPrice(qint64 itemId) const;
    // Takes note of writes made within the operation, so that the values stay
    // what the database now holds.
    void setQuantity(qint64 subitemId, double quantity);
    void setStoredPrice(qint64 itemId, double price);

private:
    struct Line {
        qint64 subitemId;
        QVariant quantity;
        QVariant price;
    };
    struct Item {
        QVector<Line> lines;
        QVariant storedPrice;
    };
    QHash<qint64, Item> m_items;
    QHash<qint64, qint64> m_itemOfSubitem;
};
