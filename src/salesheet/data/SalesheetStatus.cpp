#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "host/Services.h"
#include "module/GlobalConsole.h"
#include "pricing/DMConnection.h"
#include "resources/SalesheetResourceString.h"

namespace {

const QString kModuleCode = QStringLiteral("SH");
const QString kStatusOpen = QStringLiteral("0");
const QString kStatusActive = QStringLiteral("1");
const QString kStatusClosed = QStringLiteral("2");

} // namespace

bool TSalesheetDM::TakeOver()
{
    if (SalesheetZQstatus->asString() != kStatusOpen)
        throw db::Error(_SALESHEET_TAKEOVER_OPEN_ONLY);
    if (!Can(kModuleCode, QStringLiteral("register")))
        return false;
    if (SalesheetZQ->isBrowsing())
        SalesheetZQ->edit();
    SalesheetZQstatus->setValue(kStatusActive);
    host::ComPtr<host::ISecurityService> security;
    if (!GlobalConsole || !GlobalConsole->GetService(security))
        throw db::Error(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME));
    host::TUserDesc user;
    if (security->GetCurrentUser(user, 0)) {
        SalesheetZQclosedby->setValue(user.UserID);
        SalesheetZQclosedbyperson->setValue(user.FirstName + QLatin1Char(' ') + user.LastName);
    }
    SalesheetZQ->post();
    return true;
}

bool TSalesheetDM::ReturnToOpen()
{
    if (SalesheetZQ->isBrowsing())
        SalesheetZQ->edit();
    if (SalesheetZQstatus->asString() != kStatusActive)
        throw db::Error(_SALESHEET_RETURN_ACTIVE_ONLY);
    if (!Can(kModuleCode, QStringLiteral("unregister")))
        return false;
    SalesheetZQstatus->setValue(kStatusOpen);
    SalesheetZQclosedby->clear();
    SalesheetZQclosedbyperson->clear();
    SalesheetZQ->post();
    return true;
}

bool TSalesheetDM::CloseWithErrand()
{
    if (SalesheetZQstatus->asString() != kStatusActive)
        throw db::Error(_SALESHEET_ERRAND_ACTIVE_ONLY);
    if (!Can(kModuleCode, QStringLiteral("unregister")))
        return false;
    bool posted = false;
    try {
        // The errand, its lines and the closed status are written together or
        // not at all; MakeErrand's own transaction joins this one. Deferred, so
        // that no lock is held while MakeErrand tells the user that the product
        // service is missing.
        db::Connection::Transaction transaction(DMConnection(*this));
        // No errand made (it has said why): the sheet stays taken over.
        if (!MakeErrand())
            return false;
        if (SalesheetZQ->isBrowsing())
            SalesheetZQ->edit();
        SalesheetZQstatus->setValue(kStatusClosed);
        SalesheetZQ->post();
        posted = true;
        transaction.commit();
    } catch (const db::Error&) {
        // The database went back to status "1"; so does the sheet query.
        if (SalesheetZQ->isEditing())
            SalesheetZQ->cancel();
        else if (posted)
            SalesheetZQ->refresh();
        throw;
    }
    return true;
}
