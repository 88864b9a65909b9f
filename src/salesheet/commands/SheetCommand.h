#pragma once

#include <QStringList>

class QTextStream;

// `vindra sheet new|item|set-item|delete-item|take-over|return|make-errand|
// delete|show ...`: a sales sheet made and moved through its life from the
// command line, by the data module's own operations, as the detail form does.
// 0 done; 1 refused, with the reason on err and nothing changed; 2 wrong
// arguments.
int runSheetCommand(const QStringList& args, QTextStream& out, QTextStream& err);
