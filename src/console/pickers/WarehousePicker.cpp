#include "console/pickers/WarehousePicker.h"

#include "db/Connection.h"

namespace console {

std::unique_ptr<PickerDialog> WarehousePicker::create(db::Connection& connection, QWidget* parent)
{
    using Kind = PickerColumn::Kind;
    PickerSpec spec;
    spec.objectName = QStringLiteral("warehousePicker");
    spec.title = QStringLiteral("Izbor magacina");
    spec.sql = QStringLiteral("SELECT warehouseid, name FROM warehouse WHERE active <> 0");
    spec.columns = {{QStringLiteral("Broj"), 60, Kind::Number}, {QStringLiteral("Naziv"), 260}};
    return std::make_unique<PickerDialog>(connection, spec, parent);
}

bool WarehousePicker::record(const PickerDialog& dialog, host::TWarehouseDesc& warehouse)
{
    const QVector<QVariant> v = dialog.selectedValues();
    if (v.isEmpty())
        return false;
    warehouse.WarehouseID = db::toInt32(v[0], QStringLiteral("warehouseid"));
    warehouse.Name = v[1].toString();
    return true;
}

} // namespace console
