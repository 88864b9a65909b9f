#pragma once

#include <QStringList>

class QTextStream;

// `vindra number [--date YYYY-MM-DD] [--errand] [--format F]`: prints the number
// the next sheet (or errand of type "R") dated that day would get, from the
// stored format or from the one given to try it before storing it.
int runNumberCommand(const QStringList& args, QTextStream& out, QTextStream& err);
