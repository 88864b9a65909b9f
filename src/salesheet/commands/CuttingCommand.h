#pragma once

#include <QStringList>

class QTextStream;

// `vindra cut FILE.csv --sheet WxH [--trim MM] [--kerf MM] [--no-rotate]
// [--stages 2|3] [--time S] [--pdf OUT] [--json OUT]`: plans the pieces of
// the file on sheets of that size; prints one line (sheets used, waste,
// time) and writes the plan as PDF and JSON where asked. 0 done, 1 refused
// (a file that cannot be read, a piece that fits no sheet), 2 wrong options.
int runCutCommand(const QStringList& args, QTextStream& out, QTextStream& err);
