#include "commands/CommandArguments.h"
#include "commands/SheetSession.h"
#include "commands/SheetSubcommands.h"
#include "commands/SheetView.h"
#include "data/SalesheetDMUnit.h"

#include <QJsonDocument>
#include <QTextStream>

namespace {

// The sheet named by the one argument, opened for the time of the command.
const QString& numberOf(const CommandArguments& args)
{
    args.expectPositional(1);
    return args.positional().at(0);
}

} // namespace

int runSheetTakeOver(TSalesheetDM& dm, const CommandArguments& args, QTextStream&, QTextStream&)
{
    SheetSession session(dm);
    session.open(numberOf(args));
    return dm.TakeOver() ? 0 : 1;
}

int runSheetReturn(TSalesheetDM& dm, const CommandArguments& args, QTextStream&, QTextStream&)
{
    SheetSession session(dm);
    session.open(numberOf(args));
    return dm.ReturnToOpen() ? 0 : 1;
}

int runSheetMakeErrand(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream&)
{
    SheetSession session(dm);
    session.open(numberOf(args));
    if (!dm.CloseWithErrand())
        return 1;
    out << dm.MadeErrandNumber << '\n';
    return 0;
}

int runSheetDelete(TSalesheetDM& dm, const CommandArguments& args, QTextStream&, QTextStream&)
{
    SheetSession session(dm);
    session.open(numberOf(args));
    dm.SalesheetZQ->remove();
    return 0;
}

int runSheetShow(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream&)
{
    SheetSession session(dm);
    session.open(numberOf(args));
    const SheetView view(dm);
    if (args.has(QStringLiteral("--json")))
        out << QString::fromUtf8(QJsonDocument(view.json()).toJson(QJsonDocument::Indented));
    else
        out << view.text();
    return 0;
}
