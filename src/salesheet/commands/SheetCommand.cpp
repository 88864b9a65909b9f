#include "commands/SheetCommand.h"

#include "commands/CommandArguments.h"
#include "commands/CommandMessages.h"
#include "commands/SheetSubcommands.h"
#include "data/SalesheetDMUnit.h"
#include "db/Error.h"

#include <QTextStream>

namespace {

using Run = int (*)(TSalesheetDM&, const CommandArguments&, QTextStream&, QTextStream&);

struct Subcommand {
    QLatin1String name;
    Run run;
    QStringList valueOptions;
    QStringList flags;
    QStringList repeatable;
};

const QList<Subcommand>& subcommands()
{
    static const QList<Subcommand> list = {
        {QLatin1String("new"), runSheetNew, {"--number", "--date", "--partner", "--advance", "--comment"}, {}, {}},
        {QLatin1String("item"), runSheetItem,
         {"--product", "--width", "--height", "--quantity", "--color", "--note"}, {"--materials"}, {"--choose"}},
        {QLatin1String("set-item"), runSheetSetItem, {"--width", "--height", "--quantity", "--color", "--note"}, {}, {}},
        {QLatin1String("delete-item"), runSheetDeleteItem, {}, {}, {}},
        {QLatin1String("take-over"), runSheetTakeOver, {}, {}, {}},
        {QLatin1String("return"), runSheetReturn, {}, {}, {}},
        {QLatin1String("make-errand"), runSheetMakeErrand, {}, {}, {}},
        {QLatin1String("delete"), runSheetDelete, {}, {}, {}},
        {QLatin1String("show"), runSheetShow, {}, {"--json"}, {}},
    };
    return list;
}

const char usageText[] =
    "usage: vindra sheet new [--number N] [--date GGGG-MM-DD] --partner ID [--advance X] [--comment T]\n"
    "       vindra sheet item BROJ --product ID --width W --height H [--quantity Q] [--color C] [--note T]\n"
    "                         [--materials] [--choose MATERIJAL=PROIZVOD ...]\n"
    "       vindra sheet set-item BROJ STAVKA [--width W] [--height H] [--quantity Q] [--color C] [--note T]\n"
    "       vindra sheet delete-item BROJ STAVKA\n"
    "       vindra sheet take-over|return|make-errand|delete BROJ\n"
    "       vindra sheet show BROJ [--json]\n"
    "       (uz svaku: [--database URL])\n";

int usage(QTextStream& err, const QString& problem)
{
    if (!problem.isEmpty())
        err << problem << '\n';
    err << usageText;
    err.flush();
    return 2;
}

} // namespace

int runSheetCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.isEmpty())
        return usage(err, {});
    const Subcommand* found = nullptr;
    for (const Subcommand& s : subcommands())
        if (s.name == args.first())
            found = &s;
    if (!found)
        return usage(err, QStringLiteral("Nepoznata naredba: sheet %1").arg(args.first()));
    if (!SalesheetDM || !SalesheetDM->connected()) {
        err << "Nema veze sa bazom.\n";
        err.flush();
        return 1;
    }
    const CommandMessages messages(err);
    try {
        const CommandArguments words(args.mid(1), found->valueOptions, found->flags, found->repeatable);
        const int code = found->run(*SalesheetDM, words, out, err);
        out.flush();
        return code;
    } catch (const CommandArguments::UsageError& e) {
        return usage(err, e.message());
    } catch (const db::Error& e) {
        err << e.message() << '\n';
        err.flush();
        return 1;
    }
}
