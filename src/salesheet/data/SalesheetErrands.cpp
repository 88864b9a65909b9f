#include "data/NumberFormat.h"
#include "data/SalesheetDMUnit.h"
#include "data/SalesheetErrandList.h"
#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"
#include "data/DMConnection.h"
#include "resources/SalesheetResourceString.h"

namespace {

// The errand queries hold nothing after MakeErrand, also when it failed: a
// row they still showed might have been rolled back.
class ClosedAfterwards {
public:
    ClosedAfterwards(db::DataSet& a, db::DataSet& b) : m_a(a), m_b(b) {}
    ~ClosedAfterwards()
    {
        m_a.close();
        m_b.close();
    }
    ClosedAfterwards(const ClosedAfterwards&) = delete;
    ClosedAfterwards& operator=(const ClosedAfterwards&) = delete;

private:
    db::DataSet& m_a;
    db::DataSet& m_b;
};

} // namespace

std::optional<host::TUserDesc> TSalesheetDM::ErrandUser()
{
    host::TUserDesc user;
    {
        host::ComPtr<host::ISecurityService> security;
        if (!GlobalConsole || !GlobalConsole->GetService(security))
            throw db::Error(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME));
        // Nobody signed in leaves the empty record: the errand's user is 0.
        host::TUserDesc signedIn;
        if (security->GetCurrentUser(signedIn, 0))
            user = signedIn;
    }
    host::ComPtr<host::IProductService> products;
    if (!GlobalConsole->GetService(products)) {
        host::ShowError(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME));
        return std::nullopt;
    }
    if (!connection())
        throw db::Error(QStringLiteral("Modul nema vezu sa bazom podataka."));
    return user;
}

bool TSalesheetDM::MakeErrand()
{
    const std::optional<host::TUserDesc> user = ErrandUser();
    if (!user)
        return false;
    PrepareWorkOrderPrint();
    const ClosedAfterwards closed(*ErrandZQ, *ErrandItemZQ);
    DMConnection(*this).writeTransaction([&] { WriteErrand(*user); }, ErrandNumberLock);
    return true;
}

bool TSalesheetDM::CloseWithErrand()
{
    if (CurrentStatus() != SheetStatus::Active)
        throw db::Error(_SALESHEET_ERRAND_ACTIVE_ONLY);
    if (!Can(QStringLiteral("SH"), QStringLiteral("unregister")))
        return false;
    // The errand is made from what is saved.
    SalesheetZQ->checkBrowseMode();
    SalesheetItemZQ->checkBrowseMode();
    const std::optional<host::TUserDesc> user = ErrandUser();
    if (!user)
        return false;
    PrepareWorkOrderPrint();
    const ClosedAfterwards closed(*ErrandZQ, *ErrandItemZQ);
    // The status first: the sheet's row is then held, and a second
    // workstation closing the same sheet finds it closed and writes nothing.
    return ChangeStoredStatus(SheetStatus::Active, SheetStatus::Closed, {}, [&] { WriteErrand(*user); }, ErrandNumberLock);
}

void TSalesheetDM::WriteErrand(const host::TUserDesc& user)
{
    db::Connection& c = DMConnection(*this);
    const QDate today = QDate::currentDate();
    ErrandZQ->close();
    ErrandZQ->setConnection(&c);
    ErrandZQ->open();
    ErrandZQ->append();
    ErrandZQcomment->setValue(_SALESHEET_PRN_CAP + QLatin1Char(' ') + SalesheetZQdocname->asString());
    ErrandZQerranddate->setValue(today);
    ErrandZQerrandtype->setValue(QStringLiteral("R"));
    ErrandZQnumber->setValue(GetErrandNum(QStringLiteral("R"), today));
    ErrandZQstatus->setValue(QStringLiteral("p"));
    ErrandZQuserid->setValue(user.UserID);
    ErrandZQ->post();
    MadeErrandNumber = ErrandZQnumber->asString();
    const qint32 errandId = ErrandZQerrandid->asInteger();

    ErrandItemZQ->close();
    ErrandItemZQ->setConnection(&c);
    ErrandItemZQ->setParam(QStringLiteral("IDErrand"), errandId);
    ErrandItemZQ->open();
    const auto writeLines = [&](db::DataSet& from, const QString& kind) {
        const db::Field& productId = from.field(QStringLiteral("ProductID"));
        const db::Field& quantity = from.field(QStringLiteral("Quantity"));
        const db::Field& name = from.field(QStringLiteral("Name"));
        for (from.first(); !from.eof(); from.next()) {
            ErrandItemZQ->append();
            ErrandItemZQerrandid->setValue(errandId);
            ErrandItemZQerranditemtype->setValue(kind);
            ErrandItemZQproductid->setValue(productId.asInteger());
            ErrandItemZQquantity->setValue(quantity.asDouble());
            ErrandItemZQproductname->setValue(name.asString());
            ErrandItemZQ->post();
        }
    };
    writeLines(*SaleSheetDocumentItemCDS, QStringLiteral("o"));
    writeLines(*SaleSheetWorkErrandCDS, QStringLiteral("i"));
    RecordErrandSources(c, errandId, *SaleSheetDocumentItemCDS, *SaleSheetWorkErrandCDS);

    // The key of the link refuses a second work order for one sheet, however
    // it was asked for; that is no collision to try again.
    try {
        c.execute(QStringLiteral("INSERT INTO salesheeterrand (salesheetid, errandid) VALUES (:sheet, :errand)"),
                  {{QStringLiteral("sheet"), SalesheetZQsalesheetid->asInteger()}, {QStringLiteral("errand"), errandId}});
    } catch (const db::DuplicateKey&) {
        throw db::Error(_ERR_SHEET_HAS_ERRAND);
    }
}
