#pragma once

#include "console/pickers/PickerDialog.h"
#include "host/Records.h"

#include <memory>

namespace console {

// The product picker: name, unit, price and tax rate; a product made inactive
// in the register is not offered.
class ProductPicker {
public:
    static std::unique_ptr<PickerDialog> create(db::Connection& connection, QWidget* parent = nullptr);
    // The current row as the host's record; false when no row is current.
    static bool record(const PickerDialog& dialog, host::TProductDesc& product);
};

} // namespace console
