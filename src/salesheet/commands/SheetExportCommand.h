#pragma once

#include <QStringList>

class QTextStream;

// `vindra export sheets FILE`: every sheet, in the list's order, as the
// list's "Izvoz..." writes them. 0 written, 1 refused, 2 wrong arguments.
int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
