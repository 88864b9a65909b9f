#include "commands/CommandArguments.h"
#include "commands/SheetSession.h"
#include "commands/SheetSubcommands.h"
#include "data/SalesheetDMUnit.h"
#include "db/Error.h"

#include <QTextStream>

int runSheetNew(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream&)
{
    args.expectPositional(0);
    args.require(QStringLiteral("--partner"));
    const qint32 partnerId = *args.id(QStringLiteral("--partner"));
    const std::optional<QDate> date = args.date(QStringLiteral("--date"));
    const std::optional<double> advance = args.number(QStringLiteral("--advance"));

    SheetSession session(dm);
    // The partner chooser of the form offers only partners that exist.
    const QVariant partnerName = dm.connection()->scalar(QStringLiteral("SELECT name FROM partner WHERE partnerid = :id"),
                                                         {{QStringLiteral("id"), partnerId}});
    if (partnerName.isNull())
        throw db::Error(QStringLiteral("Partner %1 ne postoji.").arg(partnerId));

    session.openEmpty();
    db::Query& sheet = *dm.SalesheetZQ;
    sheet.append();
    if (date)
        dm.SalesheetZQdocumentdate->setValue(*date);
    dm.SalesheetZQpartnerid->setValue(partnerId);
    dm.SalesheetZQpartnername->setValue(partnerName.toString());
    if (advance)
        dm.SalesheetZQadvpayment->setValue(*advance);
    if (args.has(QStringLiteral("--comment")))
        dm.SalesheetZQcomment->setValue(args.value(QStringLiteral("--comment")));
    dm.SalesheetZQdocname->setValue(args.has(QStringLiteral("--number")) ? args.value(QStringLiteral("--number"))
                                                                         : dm.GetDocNum(dm.SalesheetZQdocumentdate->asDate()));
    sheet.post();
    out << dm.SalesheetZQdocname->asString() << '\n';
    return 0;
}
