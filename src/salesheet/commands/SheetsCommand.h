#pragma once

#include <QStringList>

class QTextStream;

// `vindra sheets [--number P] [--from D] [--to D] [--partner P] [--status TEXT]
// [--responsible-first F] [--responsible-last L] [--closed-first F]
// [--closed-last L] [--comment P]`: the search panel's search, printed as CSV
// in the list's order. 0 on success, 1 for a date that is not one or a
// refusal of the database, 2 for a wrong option.
int runSheetsCommand(const QStringList& args, QTextStream& out, QTextStream& err);
