#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"
#include "data/DMConnection.h"
#include "resources/SalesheetResourceString.h"

namespace {

const QString kModuleCode = QStringLiteral("SH");

} // namespace

void TSalesheetDM::ShowStoredSheet()
{
    if (!SalesheetZQ->refreshRecord())
        throw db::Error(_ERR_SHEET_GONE);
    ForceDetailSumRefresh();
}

std::optional<SheetStatus> TSalesheetDM::CurrentStatus() const
{
    return SheetStatusFromCode(SalesheetZQstatus->value());
}

bool TSalesheetDM::CurrentSheetEditable() const
{
    return SalesheetZQstatus->isNull() || CurrentStatus() == SheetStatus::Open;
}

bool TSalesheetDM::ChangeStoredStatus(SheetStatus from, SheetStatus to, const db::Params& alsoSet,
                                      const std::function<void()>& alongside)
{
    // The columns are the data module's own names, never input; every value is bound.
    QString sql = QStringLiteral("UPDATE salesheet SET status = :to");
    db::Params params{{QStringLiteral("to"), SheetStatusCode(to)},
                      {QStringLiteral("from"), SheetStatusCode(from)},
                      {QStringLiteral("id"), SalesheetZQsalesheetid->asInteger()}};
    for (const auto& [column, value] : alsoSet) {
        sql += QStringLiteral(", %1 = :%1").arg(column);
        params.append({column, value});
    }
    sql += QStringLiteral(" WHERE salesheetid = :id AND status = :from");
    db::Connection& c = DMConnection(*this);
    bool changed = false;
    c.writeTransaction([&] {
        // The status this workstation read is the condition of the change: a
        // sheet moved meanwhile by another one matches no row.
        changed = c.execute(sql, params) > 0;
        if (changed && alongside)
            alongside();
    });
    try {
        ShowStoredSheet();
    } catch (const db::Error&) {
        // The change is committed: a sheet that cannot be read back at this
        // moment still has its new status, and the next action checks the
        // stored one.
        if (changed)
            return true;
        throw;
    }
    if (!changed)
        throw db::Error(_ERR_SHEET_CHANGED);
    return true;
}

bool TSalesheetDM::TakeOver()
{
    if (CurrentStatus() != SheetStatus::Open)
        throw db::Error(_SALESHEET_TAKEOVER_OPEN_ONLY);
    if (!Can(kModuleCode, QStringLiteral("register")))
        return false;
    host::ComPtr<host::ISecurityService> security;
    if (!GlobalConsole || !GlobalConsole->GetService(security))
        throw db::Error(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME));
    host::TUserDesc user;
    const bool signedIn = security->GetCurrentUser(user, 0);
    // What is pending is saved first: the items of a taken-over sheet are fixed.
    SalesheetZQ->checkBrowseMode();
    if (SalesheetItemZQ->isActive())
        SalesheetItemZQ->checkBrowseMode();
    // Nobody signed in: taken over, and who took it stays as it was.
    if (!signedIn)
        return ChangeStoredStatus(SheetStatus::Open, SheetStatus::Active);
    return ChangeStoredStatus(SheetStatus::Open, SheetStatus::Active, {{QStringLiteral("closedby"), user.UserID}});
}

bool TSalesheetDM::ReturnToOpen()
{
    if (SalesheetZQ->isBrowsing())
        SalesheetZQ->edit();
    if (CurrentStatus() != SheetStatus::Active)
        throw db::Error(_SALESHEET_RETURN_ACTIVE_ONLY);
    if (!Can(kModuleCode, QStringLiteral("unregister")))
        return false;
    SalesheetZQ->checkBrowseMode();
    return ChangeStoredStatus(SheetStatus::Active, SheetStatus::Open, {{QStringLiteral("closedby"), QVariant()}});
}

void TSalesheetDM::RequireOpenSheet(const QVariant& sheetId)
{
    // Changes nothing, but matches an open sheet only, and on MariaDB holds its
    // row until the transaction ends: a take-over waits for this write, and
    // this write sees a take-over that came first.
    if (DMConnection(*this).execute(QStringLiteral("UPDATE salesheet SET status = status WHERE salesheetid = :id AND status = :open"),
                                    {{QStringLiteral("id"), sheetId}, {QStringLiteral("open"), SheetStatusCode(SheetStatus::Open)}})
        != 0)
        return;
    // Moved meanwhile by another workstation, most likely: this one shows it.
    if (SalesheetZQ->isActive() && SalesheetZQsalesheetid->value().toLongLong() == sheetId.toLongLong()) {
        try {
            ShowStoredSheet();
        } catch (const db::Error&) {
        }
    }
    throw SheetNotOpen(_ERR_SHEET_NOT_OPEN);
}
