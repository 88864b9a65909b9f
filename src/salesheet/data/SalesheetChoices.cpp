#include "data/DMConnection.h"
#include "data/DelimitedText.h"
#include "data/SalesheetDMUnit.h"
#include "host/TDBIniFile.h"

namespace {

const QString kSection = QStringLiteral("Salesheet");
const QString kWarehouse = QStringLiteral("Warehouse");
const QString kColorPreset = QStringLiteral("ColorPreset");

} // namespace

QVector<TConstrainedProduct> TSalesheetDM::ConstrainedProducts() const
{
    QVector<TConstrainedProduct> products;
    QSqlQuery q = DMConnection(*this).exec(QStringLiteral("SELECT s.productid, p.name FROM salesheetitemconstraint AS s "
                                                          "LEFT JOIN product AS p ON s.productid = p.productid "
                                                          "ORDER BY p.name ASC"));
    while (q.next())
        products.append({db::toInt32(q.value(0), QStringLiteral("productid")), q.value(1).toString()});
    return products;
}

qint32 TSalesheetDM::StoredWarehouseID() const
{
    return host::TDBIniFile(DMConnection(*this)).ReadInteger(kSection, kWarehouse, 0);
}

void TSalesheetDM::StoreWarehouse(qint32 warehouseId)
{
    // Stored first: no choice is kept that did not reach the database.
    host::TDBIniFile(DMConnection(*this)).WriteInteger(kSection, kWarehouse, warehouseId);
    WarehouseID = warehouseId;
}

QString TSalesheetDM::WarehouseName(qint32 warehouseId) const
{
    return DMConnection(*this)
        .scalar(QStringLiteral("SELECT name FROM warehouse WHERE warehouseid = :id"), {{QStringLiteral("id"), warehouseId}})
        .toString();
}

QStringList TSalesheetDM::ColorPresets() const
{
    return SplitDelimited(host::TDBIniFile(DMConnection(*this)).ReadString(kSection, kColorPreset, QString()));
}

void TSalesheetDM::StoreColorPresets(const QStringList& presets)
{
    // A line keeps its own spaces; they make it stored in quotes.
    host::TDBIniFile(DMConnection(*this)).WriteString(kSection, kColorPreset, JoinDelimited(presets));
}

bool TSalesheetDM::LocateSheet(const QString& number)
{
    db::Query& sheets = *SalesheetZQ;
    if (sheets.isActive() && sheets.locate(QStringLiteral("docname"), number))
        return true;
    // The list may be filtered; the sheet is looked for among all of them.
    sheets.close();
    sheets.setConnection(&DMConnection(*this));
    sheets.setSql(SalesheetSelectLines());
    sheets.open();
    return sheets.locate(QStringLiteral("docname"), number);
}
