#pragma once

class QAction;
class TSalesheetDM;

namespace host {
class TCustomDetailForm;
}

// "Plan sečenja..." on a sheet's detail form: enabled while the sheet is
// saved and closed (it has its work order), with a button in the form's
// bottom row; it opens the cutting plan of the sheet's glass.
QAction* AddCuttingPlanAction(host::TCustomDetailForm& form, TSalesheetDM& dm);
