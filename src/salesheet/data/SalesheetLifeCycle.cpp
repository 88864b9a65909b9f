#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"
#include "resources/SalesheetResourceString.h"

void TSalesheetDM::SalesheetZQNewRecord(db::DataSet&)
{
    SalesheetZQdocumentdate->setValue(QDate::currentDate());
    host::ComPtr<host::ISecurityService> security;
    if (!GlobalConsole || !GlobalConsole->GetService(security))
        throw db::Error(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME));
    host::TUserDesc user;
    if (security->GetCurrentUser(user, 0)) {
        SalesheetZQuserid->setValue(user.UserID);
        SalesheetZQresponsibleperson->setValue(user.FirstName + QLatin1Char(' ') + user.LastName);
    }
}

void TSalesheetDM::SalesheetZQBeforeDelete(db::DataSet& ds)
{
    if (CurrentStatus() != SheetStatus::Open)
        throw db::Error(_ERR_CANT_DELETE_ST_0);
    CommonBeforeDelete(ds);
    // The status read may be old: the stored one decides, and is held open
    // until the sheet is gone.
    try {
        RequireOpenSheet(SalesheetZQsalesheetid->asInteger());
    } catch (const SheetNotOpen&) {
        throw db::Error(_ERR_CANT_DELETE_ST_0);
    }
    // The sheet query runs this and its own delete of the sheet row in one
    // transaction; the sub-items go with their items by the cascading keys.
    connection()->execute(QStringLiteral("DELETE FROM salesheetitem WHERE salesheetid = %1").arg(SalesheetZQsalesheetid->asInteger()));
}

void TSalesheetDM::SalesheetZQstatusGetText(const db::Field& field, QString& text, bool displayText) const
{
    text.clear();
    if (!displayText || field.isNull())
        return;
    // The column holds one character; the list reads no more than that.
    if (const std::optional<SheetStatus> status = SheetStatusFromCode(field.asString().left(1)))
        text = SheetStatusText(*status);
}

bool TSalesheetDM::Can(const QString& moduleCode, const QString& right)
{
    host::ComPtr<host::ISecurityService> security;
    if (!GlobalConsole || !GlobalConsole->GetService(security)) {
        host::ShowError(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME));
        return false;
    }
    if (security->HasPrivilege(moduleCode, right))
        return true;
    host::ShowError(host::_CMN_NO_PRIVILEGE);
    return false;
}
