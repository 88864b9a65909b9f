#include "console/services/WarehouseService.h"

#include "console/pickers/WarehousePicker.h"

#include <QApplication>

namespace console {

bool WarehouseService::SelectWarehouse(host::TWarehouseDesc& warehouse, int reserved)
{
    Q_UNUSED(reserved);
    if (!m_session->connection)
        return false;
    const auto dialog = WarehousePicker::create(*m_session->connection, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted)
        return false;
    return WarehousePicker::record(*dialog, warehouse);
}

} // namespace console
