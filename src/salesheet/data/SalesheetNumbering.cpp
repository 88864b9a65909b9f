#include "data/NumberFormat.h"
#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "host/TDBIniFile.h"

#include <QSet>

namespace {

const QString defaultNumberFormat = QStringLiteral("{g}{g}{g}/yy");

// Candidates looked up per statement: a handful of holes costs one read.
constexpr int kCandidates = 16;

// Inside a write transaction on MariaDB a plain read sees the snapshot the
// transaction began with; a locking read sees what is committed now, and what
// the count depends on stays as it is until the number is stored.
QString currentRead(const db::Connection& c)
{
    return c.inTransaction() ? c.dialect().forShare() : QString();
}

// Workstations numbering at once on one server follow one another instead of
// colliding and running again: the row of the kind of number is held until
// the transaction ends. The unique keys keep numbers apart without it, as on
// a cluster, whose servers each hold it for themselves alone.
void HoldNumbering(db::Connection& c, const QString& kind)
{
    if (c.inTransaction() && !c.dialect().forUpdate().isEmpty())
        c.exec(QStringLiteral("SELECT kind FROM numbering WHERE kind = :kind") + c.dialect().forUpdate(), {{QStringLiteral("kind"), kind}});
}

// The first number from counter on that no stored row holds: the count of a
// period gives a number in use once a sheet of it was deleted or a number
// was typed by hand. Compared as the database compares them, without regard
// to case.
template <class Taken>
QString FirstFreeNumber(const QString& format, int counter, const QDate& date, bool salesSheet, Taken taken)
{
    for (;; counter += kCandidates) {
        QStringList candidates;
        for (int i = 0; i < kCandidates; ++i)
            candidates << FormatDocumentNumber(format, counter + i, date, salesSheet);
        QSet<QString> used;
        for (const QString& n : taken(candidates))
            used.insert(n.toCaseFolded());
        for (const QString& n : std::as_const(candidates))
            if (!used.contains(n.toCaseFolded()))
                return n;
    }
}

// The values of column among candidates, from a statement that ends in "IN (".
QStringList StoredAmong(db::Connection& c, const QString& select, db::Params params, const QStringList& candidates)
{
    QStringList marks;
    for (int i = 0; i < candidates.size(); ++i) {
        marks << QStringLiteral(":n%1").arg(i);
        params.append({QStringLiteral("n%1").arg(i), candidates[i]});
    }
    QSqlQuery q = c.exec(select + marks.join(QStringLiteral(", ")) + QLatin1Char(')') + currentRead(c), params);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

int TSalesheetDM::GetDocCount(QChar periodLetter, const QDate& date)
{
    const Period p = PeriodBounds(periodLetter, date);
    HoldNumbering(*connection(), QStringLiteral("sheet"));
    // Program-made dates only: nothing typed by a user reaches this text.
    const QVariant n = connection()->scalar(
        QStringLiteral("SELECT COUNT(salesheetid) AS documentnumber FROM salesheet WHERE documentdate >= '%1' AND documentdate < '%2'%3")
            .arg(PeriodBoundText(p.start), PeriodBoundText(p.end), currentRead(*connection())));
    return n.toInt() + 1;
}

int TSalesheetDM::GetErrandCount(QChar periodLetter, const QString& errandType, const QDate& date)
{
    const Period p = PeriodBounds(periodLetter, date);
    HoldNumbering(*connection(), QStringLiteral("errand"));
    const QVariant n = connection()->scalar(
        QStringLiteral("SELECT COUNT(errandid) AS errandnumber FROM errand WHERE errandtype = :t AND erranddate >= '%1' AND erranddate < '%2'%3")
            .arg(PeriodBoundText(p.start), PeriodBoundText(p.end), currentRead(*connection())),
        {{QStringLiteral("t"), errandType}});
    return n.toInt() + 1;
}

QString TSalesheetDM::GetDocNum(const QDate& date)
{
    const QChar letter = CounterLetter(DocNumFormat);
    if (letter.isNull() || !date.isValid())
        return QString();
    db::Connection& c = *connection();
    const QString proposed = FirstFreeNumber(DocNumFormat, GetDocCount(letter, date), date, true, [&](const QStringList& candidates) {
        return StoredAmong(c, QStringLiteral("SELECT docname FROM salesheet WHERE docname IN ("), {}, candidates);
    });
    m_proposedDocNames.insert(proposed);
    return proposed;
}

QString TSalesheetDM::GetErrandNum(const QString& errandType, const QDate& date)
{
    const QChar letter = CounterLetter(ErrNumFormat);
    if (letter.isNull() || !date.isValid())
        return QString();
    db::Connection& c = *connection();
    // A number is taken only within its period: a format without the year
    // gives last year's numbers again.
    const Period p = PeriodBounds(letter, date);
    return FirstFreeNumber(ErrNumFormat, GetErrandCount(letter, errandType, date), date, false, [&](const QStringList& candidates) {
        return StoredAmong(c,
                           QStringLiteral("SELECT number FROM errand WHERE errandtype = :t AND erranddate >= :periodstart "
                                          "AND erranddate < :periodend AND number IN ("),
                           {{QStringLiteral("t"), errandType},
                            {QStringLiteral("periodstart"), p.start},
                            {QStringLiteral("periodend"), p.end}},
                           candidates);
    });
}

void TSalesheetDM::LoadOptions()
{
    if (!connection())
        return;
    {
        const host::TDBIniFile ini(*connection());
        DocNumFormat = ini.ReadString(QStringLiteral("Document"), QStringLiteral("DocNumFmt"), defaultNumberFormat);
        ErrNumFormat = ini.ReadString(QStringLiteral("Errand"), QStringLiteral("ErrNumFmt"), defaultNumberFormat);
        WarehouseID = ini.ReadInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), 0);
    }
    QSqlQuery q = connection()->exec(QStringLiteral("SELECT * FROM salesheetitemconstraint"));
    while (q.next()) {
        auto c = std::make_unique<TItemConstraint>();
        c->ProductID = db::toInt32(q.value(QStringLiteral("productid")), QStringLiteral("productid"));
        const QVariant w = q.value(QStringLiteral("width")), h = q.value(QStringLiteral("height")), a = q.value(QStringLiteral("area"));
        c->HasMinWidth = !w.isNull();
        c->MinWidth = c->HasMinWidth ? w.toDouble() : 0;
        c->HasMinHeight = !h.isNull();
        c->MinHeight = c->HasMinHeight ? h.toDouble() : 0;
        c->HasMinArea = !a.isNull();
        c->MinArea = c->HasMinArea ? a.toDouble() : 0;
        ItemConstraints.push_back(std::move(c));
    }
}

void TSalesheetDM::UnLoadOptions()
{
    while (!ItemConstraints.empty())
        ItemConstraints.pop_back();
}

bool TSalesheetDM::HoldsProposedNumber() const
{
    const QString number = SalesheetZQdocname->asString();
    return !number.isEmpty() && m_proposedDocNames.contains(number);
}

void TSalesheetDM::RenumberTakenProposal()
{
    // A number typed by hand is the user's; a proposed one taken by another
    // workstation since it was proposed is the program's to give afresh.
    if (!HoldsProposedNumber())
        return;
    // A new sheet is numbered again inside the transaction that stores it,
    // after the workstations numbering at the same moment: its number is then
    // free when it is stored, but on another server of a cluster.
    if (SalesheetZQ->state() == db::DataSet::State::Insert && connection()->inTransaction()) {
        SalesheetZQdocname->setValue(GetDocNum(SalesheetZQdocumentdate->asDate()));
        return;
    }
    if (TestUnique(*SalesheetZQdocname, QStringLiteral("salesheet"), QStringLiteral("docname"), QStringLiteral("salesheetid"),
                   QString(), 0))
        return;
    SalesheetZQdocname->setValue(GetDocNum(SalesheetZQdocumentdate->asDate()));
}

void TSalesheetDM::PostSheet(const std::function<void()>& attempt)
{
    if (!connection() || !HoldsProposedNumber()) {
        attempt();
        return;
    }
    try {
        connection()->writeTransaction(attempt);
    } catch (const db::DuplicateKey&) {
        throw db::Error(host::_CMN_FIELD_INVALIDE_ERR.arg(SalesheetZQdocname->label()));
    }
}
