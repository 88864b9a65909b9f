#include "data/NumberFormat.h"
#include "db/MultiRowInsert.h"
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
    DMConnection(*this).writeTransaction([&] { WriteErrand(*user); });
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
    return ChangeStoredStatus(SheetStatus::Active, SheetStatus::Closed, {}, [&] { WriteErrand(*user); });
}

void TSalesheetDM::WriteErrandLines(db::Connection& c, qint32 errandId)
{
    // With each line goes what the printed work order needs to show it again
    // as it was made: the item it belongs to, and the item's measures, colour
    // and note. All lines go in a few statements, in the order of the print
    // datasets, each held to the rules of the errand line query.
    db::MultiRowInsert rows(QStringLiteral("erranditem"),
                            {QStringLiteral("errandid"), QStringLiteral("erranditemtype"), QStringLiteral("productid"),
                             QStringLiteral("quantity"), QStringLiteral("productname"), QStringLiteral("sourceitemid"),
                             QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("color"),
                             QStringLiteral("description"), QStringLiteral("unit")});
    QVector<QVariant> checked(ErrandItemZQ->fieldCount());
    const auto addLines = [&](const db::DataSet& from, const QString& kind) {
        const bool ofItems = &from == SaleSheetDocumentItemCDS;
        const auto column = [&from](const char* name) { return from.field(QString::fromLatin1(name)).index(); };
        const int productId = column("ProductID"), quantity = column("Quantity"), name = column("Name"), source = column("ID");
        const db::Field* unit = ofItems ? nullptr : from.findField(QStringLiteral("Unit"));
        for (int r = 0; r < from.recordCount(); ++r) {
            const QVariant product = from.valueAt(r, productId);
            const QVariant amount = from.valueAt(r, quantity);
            const QVariant text = from.valueAt(r, name);
            // As the line's fields take them: a missing number is 0, a missing text empty.
            const QVariant values[] = {errandId, kind, product.isNull() ? 0 : product.toLongLong(),
                                       amount.isNull() ? 0.0 : amount.toDouble(), text.isNull() ? QString() : text.toString()};
            checked[ErrandItemZQerrandid->index()] = values[0];
            checked[ErrandItemZQerranditemtype->index()] = values[1];
            checked[ErrandItemZQproductid->index()] = values[2];
            checked[ErrandItemZQquantity->index()] = values[3];
            checked[ErrandItemZQproductname->index()] = values[4];
            ErrandItemZQ->checkValues(checked);
            const auto item = [&](const char* field) { return ofItems ? from.valueAt(r, column(field)) : QVariant(); };
            rows.add({values[0], values[1], values[2], values[3], values[4], from.valueAt(r, source), item("Width"),
                      item("Height"), item("Color"), item("Description"), unit ? from.valueAt(r, unit->index()) : QVariant()});
        }
    };
    addLines(*SaleSheetDocumentItemCDS, QStringLiteral("o"));
    addLines(*SaleSheetWorkErrandCDS, QStringLiteral("i"));
    rows.execute(c);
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
    // With its period, the number's unique key refuses a number another
    // workstation stored meanwhile, on whichever server it was stored; the
    // whole transaction then runs again with a fresh number.
    if (const QString period = PeriodKey(CounterLetter(ErrNumFormat), today); !period.isEmpty())
        c.execute(QStringLiteral("UPDATE errand SET numberperiod = :period WHERE errandid = :id"),
                  {{QStringLiteral("period"), period}, {QStringLiteral("id"), errandId}});

    WriteErrandLines(c, errandId);

    // The key of the link refuses a second work order for one sheet, however
    // it was asked for; that is no collision to try again.
    try {
        c.execute(QStringLiteral("INSERT INTO salesheeterrand (salesheetid, errandid) VALUES (:sheet, :errand)"),
                  {{QStringLiteral("sheet"), SalesheetZQsalesheetid->asInteger()}, {QStringLiteral("errand"), errandId}});
    } catch (const db::DuplicateKey&) {
        throw db::Error(_ERR_SHEET_HAS_ERRAND);
    }
}
