#pragma once

#include <QStringList>

class QTextStream;

// `vindra print NUMBER [--work-order] --pdf FILE`: writes the sales sheet with
// that number (or its work order) to a PDF file, prepared as the detail form's
// print buttons prepare it. Answers 0 when written, 1 when refused (unknown
// number, no report service; the reason on err), 2 for wrong arguments.
int runPrintCommand(const QStringList& args, QTextStream& out, QTextStream& err);
