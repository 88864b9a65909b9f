#include "module/SalesheetCommands.h"

#include "db/Error.h"
#include "host/HostTexts.h"
#include "data/GlobalConsole.h"
#include "module/SalesheetConnect.h"
#include "commands/SheetCommand.h"
#include "commands/NumberCommand.h"
#include "commands/PrintCommand.h"
#include "commands/FormulaCommand.h"
#include "resources/SalesheetResourceString.h"
#include "commands/SheetExportCommand.h"
#include "commands/CuttingCommand.h"
#include "commands/SheetsCommand.h"

#include <QTextStream>

namespace {

using CommandFn = int (*)(const QStringList& args, QTextStream& out, QTextStream& err);

struct Command {
    QLatin1String name;
    CommandFn run;
};

// One line per command; the order is the order Commands() lists them in.
constexpr Command commandTable[] = {
    {QLatin1String("export"), runExportCommand},
    {QLatin1String("cut"), runCutCommand},
    {QLatin1String("formula"), runFormulaCommand},
    {QLatin1String("number"), runNumberCommand},
    {QLatin1String("print"), runPrintCommand},
    {QLatin1String("sheet"), runSheetCommand},
    {QLatin1String("sheets"), runSheetsCommand},
};

const Command* findCommand(const QString& name)
{
    for (const Command& c : commandTable)
        if (c.name == name)
            return &c;
    return nullptr;
}

int refuse(QTextStream& err, const QString& message)
{
    err << message << '\n';
    err.flush();
    return 1;
}

} // namespace

QStringList TSalesheetCommands::Commands()
{
    QStringList names;
    for (const Command& c : commandTable)
        names << QString(c.name);
    return names;
}

int TSalesheetCommands::RunCommand(const QString& name, const QStringList& args, QTextStream& out, QTextStream& err)
{
    const Command* command = findCommand(name);
    if (!command) {
        err << QStringLiteral("Nepoznata naredba modula „%1“: %2.\n").arg(_SALESHEET_MOD_NAME, name);
        err.flush();
        return 2;
    }
    try {
        if (!ConnectSalesheetDM(GlobalConsole.get()))
            return refuse(err, host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME));
        return command->run(args, out, err);
    } catch (const db::Error& e) {
        return refuse(err, e.message());
    }
}
