#pragma once

#include "console/pickers/PickerDialog.h"
#include "host/Records.h"

#include <memory>

namespace console {

// The warehouse picker: number and name; an inactive warehouse is not offered.
class WarehousePicker {
public:
    static std::unique_ptr<PickerDialog> create(db::Connection& connection, QWidget* parent = nullptr);
    // The current row as the host's record; false when no row is current.
    static bool record(const PickerDialog& dialog, host::TWarehouseDesc& warehouse);
};

} // namespace console
