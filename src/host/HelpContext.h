#pragma once

#include "host/HostExport.h"

#include <array>

class QWidget;

namespace host::help {

// The help context of every window and frame of the program. F1 opens the
// manual's page of the nearest context up from the widget that has the focus;
// the manual maps each number to its page.
enum Context : int {
    MainWindow = 10001,
    SignIn = 10002,
    Picker = 10003,
    Partners = 10010,
    Products = 10011,
    Warehouses = 10012,
    Users = 10013,
    Company = 10014,
    Connection = 10020,
    Import = 10021,
    Backup = 10022,
    SalesheetList = 14000,
    SalesheetDetail = 14001,
    SalesheetSearch = 14002,
    Constraints = 14003,
    MaterialEditor = 14004,
    MaterialFormula = 14005,
    Options = 14006,
    ColorPresets = 14007,
    CuttingPlan = 14010,
    ErrandList = 14011,
};

inline constexpr std::array<Context, 21> allContexts = {
    MainWindow,    SignIn,          Picker,          Partners,      Products,        Warehouses,  Users,
    Company,       Connection,      Import,          Backup,        SalesheetList,   SalesheetDetail,
    SalesheetSearch, Constraints,   MaterialEditor,  MaterialFormula, Options,       ColorPresets,
    CuttingPlan,   ErrandList,
};

VINDRA_HOST_EXPORT void setContext(QWidget* widget, Context context);
// The context of the widget or of the nearest widget above it that has one; 0 when none has.
VINDRA_HOST_EXPORT int contextOf(const QWidget* widget);

} // namespace host::help
