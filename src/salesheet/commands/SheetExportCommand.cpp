#include "commands/SheetExportCommand.h"

#include "commands/SheetSearchOptions.h"
#include "data/SheetExport.h"
#include "db/Query.h"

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
    const QString path = args[1];
    return SheetSearchOptions::Run(args.mid(2), err, usage, [&out, &path](db::Query& sheets) {
        const int n = WriteSheetExport(sheets, path);
        out << "Izvezeno: " << n << " zaključnica u " << path << '\n';
        out.flush();
        return 0;
    });
}
