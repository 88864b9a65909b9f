#include "data/NumberFormat.h"
#include "data/SalesheetDMUnit.h"
#include "host/TDBIniFile.h"

namespace {

const QString defaultNumberFormat = QStringLiteral("{g}{g}{g}/yy");

} // namespace

int TSalesheetDM::GetDocCount(QChar periodLetter, const QDate& date)
{
    const Period p = PeriodBounds(periodLetter, date);
    // Program-made dates only: nothing typed by a user reaches this text.
    const QVariant n = connection()->scalar(
        QStringLiteral("SELECT COUNT(salesheetid) AS documentnumber FROM salesheet WHERE documentdate >= '%1' AND documentdate < '%2'")
            .arg(PeriodBoundText(p.start), PeriodBoundText(p.end)));
    return n.toInt() + 1;
}

int TSalesheetDM::GetErrandCount(QChar periodLetter, const QString& errandType, const QDate& date)
{
    const Period p = PeriodBounds(periodLetter, date);
    const QVariant n = connection()->scalar(
        QStringLiteral("SELECT COUNT(errandid) AS errandnumber FROM errand WHERE errandtype = :t AND erranddate >= '%1' AND erranddate < '%2'")
            .arg(PeriodBoundText(p.start), PeriodBoundText(p.end)),
        {{QStringLiteral("t"), errandType}});
    return n.toInt() + 1;
}

QString TSalesheetDM::GetDocNum(const QDate& date)
{
    const QChar letter = CounterLetter(DocNumFormat);
    if (letter.isNull() || !date.isValid())
        return QString();
    return FormatDocumentNumber(DocNumFormat, GetDocCount(letter, date), date, true);
}

QString TSalesheetDM::GetErrandNum(const QString& errandType, const QDate& date)
{
    const QChar letter = CounterLetter(ErrNumFormat);
    if (letter.isNull() || !date.isValid())
        return QString();
    return FormatDocumentNumber(ErrNumFormat, GetErrandCount(letter, errandType, date), date, false);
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
