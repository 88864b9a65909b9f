#pragma once

#include "console/pickers/PickerDialog.h"
#include "host/Records.h"

#include <memory>

namespace console {

// The partner picker: name, address, post code, city, code, number, e-mail;
// a partner made inactive in the register is not offered.
class PartnerPicker {
public:
    static std::unique_ptr<PickerDialog> create(db::Connection& connection, QWidget* parent = nullptr);
    // The current row as the host's record; false when no row is current.
    static bool record(const PickerDialog& dialog, host::TPartnerDesc& partner);
};

} // namespace console
