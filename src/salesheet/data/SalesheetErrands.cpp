#include "data/NumberFormat.h"
#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "host/Services.h"
#include "module/GlobalConsole.h"
#include "resources/SalesheetResourceString.h"

namespace {

// The lock's name, one per database: two databases on one server number
// their errands independently.
const QString errandLockName = QStringLiteral("CONCAT('vindra_errand_number_', MD5(DATABASE()))");

// An errand's number is the count of its period plus one, so counting and
// inserting must not interleave with another workstation doing the same, or
// both get one number. A transaction alone does not stop that on MariaDB: the
// other's uncommitted row is invisible to the count. A named lock, taken
// before the transaction and let go after its end, serialises the two; on
// SQLite the immediate transaction takes the single write lock before the
// count and does the same.
class ErrandNumberLock {
public:
    explicit ErrandNumberLock(db::Connection& c) : m_conn(c)
    {
        if (c.dialect() != db::Dialect::MariaDB)
            return;
        const QVariant got = c.scalar(QStringLiteral("SELECT GET_LOCK(%1, 10)").arg(errandLockName));
        if (got.isNull() || got.toInt() != 1)
            throw db::Error(QStringLiteral("Broj naloga upravo dodeljuje druga radna stanica. Pokušajte ponovo."));
        m_held = true;
    }
    ~ErrandNumberLock()
    {
        if (!m_held)
            return;
        // A lost session has let go of the lock already.
        try {
            m_conn.exec(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(errandLockName));
        } catch (const db::Error&) {
        }
    }
    ErrandNumberLock(const ErrandNumberLock&) = delete;
    ErrandNumberLock& operator=(const ErrandNumberLock&) = delete;

private:
    db::Connection& m_conn;
    bool m_held = false;
};

// A caller may run MakeErrand inside a transaction of its own that has read
// before (to save the sheet's new status with the errand). On MariaDB the
// count then reads that transaction's older snapshot, and the named lock ends
// before the caller commits. A locking read counts what is committed now and
// holds the period's rows until the caller's commit; a count that differs
// from the snapshot's means another workstation has numbered an errand
// meanwhile, and this one is refused rather than given the same number.
// SQLite refuses a write from a stale snapshot by itself.
void checkCountIsCurrent(db::Connection& c, QChar letter, int counted, const QDate& date)
{
    const Period p = PeriodBounds(letter, date);
    const QVariant now = c.scalar(QStringLiteral("SELECT COUNT(errandid) FROM errand WHERE errandtype = 'R' "
                                                 "AND erranddate >= '%1' AND erranddate < '%2' LOCK IN SHARE MODE")
                                      .arg(PeriodBoundText(p.start), PeriodBoundText(p.end)));
    if (now.toInt() + 1 != counted)
        throw db::Error(QStringLiteral("Druga radna stanica je u međuvremenu napravila nalog. Pokušajte ponovo."));
}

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

bool TSalesheetDM::MakeErrand()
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
        return false;
    }
    if (!connection())
        throw db::Error(QStringLiteral("Modul nema vezu sa bazom podataka."));
    db::Connection& c = *connection();

    PrepareWorkOrderPrint();

    const QDate today = QDate::currentDate();
    const ClosedAfterwards closed(*ErrandZQ, *ErrandItemZQ);
    // The lock outlives the transaction: another workstation may count only
    // once this errand is committed.
    const ErrandNumberLock lock(c);
    db::Connection::Transaction transaction(c, true);

    ErrandZQ->close();
    ErrandZQ->setConnection(&c);
    ErrandZQ->open();
    ErrandZQ->append();
    ErrandZQcomment->setValue(_SALESHEET_PRN_CAP + QLatin1Char(' ') + SalesheetZQdocname->asString());
    ErrandZQerranddate->setValue(today);
    ErrandZQerrandtype->setValue(QStringLiteral("R"));
    ErrandZQnumber->setValue(GetErrandNum(QStringLiteral("R"), today));
    if (const QChar letter = CounterLetter(ErrNumFormat); !letter.isNull() && c.dialect() == db::Dialect::MariaDB)
        checkCountIsCurrent(c, letter, GetErrandCount(letter, QStringLiteral("R"), today), today);
    ErrandZQstatus->setValue(QStringLiteral("p"));
    ErrandZQuserid->setValue(user.UserID);
    ErrandZQ->post();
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
    transaction.commit();
    return true;
}
