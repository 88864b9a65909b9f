#pragma once

#include <QStringList>

class QTextStream;

// `vindra export sheets FILE [search options]`: the sheets the search picks
// (every sheet without options), in the list's order, as the
// list's "Izvoz..." writes them. 0 written, 1 refused, 2 wrong arguments.
int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
