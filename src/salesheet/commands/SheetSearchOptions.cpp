#include "commands/SheetSearchOptions.h"

#include "data/SalesheetDMUnit.h"
#include "data/SalesheetSearch.h"
#include "data/SheetStatus.h"
#include "db/Error.h"

#include <QTextStream>

namespace SheetSearchOptions {

namespace {

struct Option {
    QLatin1String name;
    QLatin1String key;
};

constexpr Option options[] = {
    {QLatin1String("--number"), QLatin1String("number")},
    {QLatin1String("--from"), QLatin1String("datefrom")},
    {QLatin1String("--to"), QLatin1String("dateto")},
    {QLatin1String("--partner"), QLatin1String("partner")},
    {QLatin1String("--status"), QLatin1String("status")},
    {QLatin1String("--responsible-first"), QLatin1String("responsiblefirstname")},
    {QLatin1String("--responsible-last"), QLatin1String("responsiblelastname")},
    {QLatin1String("--closed-first"), QLatin1String("closedbyfirstname")},
    {QLatin1String("--closed-last"), QLatin1String("closedbylastname")},
    {QLatin1String("--comment"), QLatin1String("comment")},
};

} // namespace

const char* const Usage = "[--number P] [--from D] [--to D] [--partner P] [--status TEXT]\n"
                          "    [--responsible-first F] [--responsible-last L] [--closed-first F] [--closed-last L]\n"
                          "    [--comment P]";

Result Parse(const QStringList& args, TSalesheetSearch& search, QTextStream& err)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const Option* option = nullptr;
        for (const Option& o : options)
            if (args[i] == o.name)
                option = &o;
        if (!option || i + 1 >= args.size())
            return Result::Usage;
        search.SetValue(option->key, args[++i]);
    }
    // The panel offers only the three texts; a mistyped one would pick every sheet.
    if (const QString status = search.Value(QStringLiteral("status"));
        !status.isEmpty() && !SheetStatusFromText(status)) {
        err << QStringLiteral("Nepoznat status „%1“; status je %2, %3 ili %4.\n")
                   .arg(status, SheetStatusText(SheetStatus::Open), SheetStatusText(SheetStatus::Active),
                        SheetStatusText(SheetStatus::Closed));
        err.flush();
        return Result::Refused;
    }
    return Result::Ok;
}

int Run(const QStringList& args, QTextStream& err, const std::function<int()>& usage,
        const std::function<int(db::Query& sheets)>& work)
{
    TSalesheetSearch search;
    switch (Parse(args, search, err)) {
    case Result::Usage:
        return usage();
    case Result::Refused:
        return 1;
    case Result::Ok:
        break;
    }
    if (!SalesheetDM || !SalesheetDM->connected()) {
        err << "Nema veze sa bazom.\n";
        err.flush();
        return 1;
    }
    try {
        QString statement;
        db::Params params;
        search.ParseSQL(statement, params, SalesheetDM->connection()->dialect());
        db::Query& sheets = *SalesheetDM->SalesheetZQ;
        TSalesheetSearch::Open(sheets, SalesheetDM->connection(), statement, params);
        return work(sheets);
    } catch (const db::Error& e) {
        err << e.message() << '\n';
        err.flush();
        return 1;
    }
}

} // namespace SheetSearchOptions
