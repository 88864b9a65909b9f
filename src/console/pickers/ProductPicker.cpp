#include "console/pickers/ProductPicker.h"

#include "db/Connection.h"

namespace console {

std::unique_ptr<PickerDialog> ProductPicker::create(db::Connection& connection, QWidget* parent)
{
    using Kind = PickerColumn::Kind;
    PickerSpec spec;
    spec.objectName = QStringLiteral("productPicker");
    spec.title = QStringLiteral("Izbor proizvoda");
    spec.sql = QStringLiteral("SELECT productid, name, unit, price, tax FROM product WHERE active <> 0");
    spec.columns = {{{}, 0, Kind::Number},
                    {QStringLiteral("Naziv"), 260},
                    {QStringLiteral("JM"), 50},
                    {QStringLiteral("Cena"), 100, Kind::Amount},
                    {QStringLiteral("PDV %"), 70, Kind::Number}};
    return std::make_unique<PickerDialog>(connection, spec, parent);
}

bool ProductPicker::record(const PickerDialog& dialog, host::TProductDesc& product)
{
    const QVector<QVariant> v = dialog.selectedValues();
    if (v.isEmpty())
        return false;
    product.ProductID = db::toInt32(v[0], QStringLiteral("productid"));
    product.Name = v[1].toString();
    product.Price = v[3].toDouble();
    product.Tax = v[4].toDouble();
    return true;
}

} // namespace console
