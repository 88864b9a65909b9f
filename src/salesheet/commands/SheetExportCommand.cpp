#include "commands/SheetExportCommand.h"

#include "commands/SheetSearchOptions.h"
#include "data/SalesheetDMUnit.h"
#include "data/SheetExport.h"
#include "db/Error.h"
#include "data/SalesheetSearch.h"

#include <QTextStream>

int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const auto usage = [&err] {
        err << "usage: vindra export sheets FILE.csv [--database URL] " << SheetSearchOptions::Usage << '\n';
        err.flush();
        return 2;
    };
    if (args.size() < 2 || args[0] != QLatin1String("sheets") || args[1].startsWith(QLatin1Char('-')))
        return usage();
    TSalesheetSearch search;
    switch (SheetSearchOptions::Parse(args.mid(2), search, err)) {
    case SheetSearchOptions::Result::Usage:
        return usage();
    case SheetSearchOptions::Result::Refused:
        return 1;
    case SheetSearchOptions::Result::Ok:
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
        const int n = WriteSheetExport(sheets, args[1]);
        out << "Izvezeno: " << n << " zaključnica u " << args[1] << '\n';
        out.flush();
        return 0;
    } catch (const db::Error& e) {
        err << e.message() << '\n';
        err.flush();
        return 1;
    }
}
