#include "commands/SheetExportCommand.h"

#include "data/SalesheetDMUnit.h"
#include "data/SheetExport.h"
#include "db/Error.h"
#include "data/SalesheetSearch.h"

#include <QTextStream>

int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 2 || args[0] != QLatin1String("sheets") || args[1].startsWith(QLatin1Char('-'))) {
        err << "usage: vindra export sheets FILE.csv [--database URL]\n";
        err.flush();
        return 2;
    }
    if (!SalesheetDM || !SalesheetDM->connected()) {
        err << "Nema veze sa bazom.\n";
        err.flush();
        return 1;
    }
    // The search with no keys: every sheet, in the list's order.
    TSalesheetSearch search;
    QString statement;
    db::Params params;
    search.ParseSQL(statement, params, SalesheetDM->connection()->dialect());
    db::Query& sheets = *SalesheetDM->SalesheetZQ;
    TSalesheetSearch::Open(sheets, SalesheetDM->connection(), statement, params);
    const int n = WriteSheetExport(sheets, args[1]);
    out << "Izvezeno: " << n << " zaključnica u " << args[1] << '\n';
    out.flush();
    return 0;
}
