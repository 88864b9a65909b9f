#pragma once

#include <QStringList>
#include <QTextStream>

// vindra formula TEXT [--width W] [--height H] [--area A] [--quantity Q]
// evaluates a material formula without any database; a missing input is 0.
// Prints the value and returns 0; prints the error on err and returns 1 for an
// invalid formula, or the usage and 2 for arguments it cannot read. args are the
// arguments after "formula".
int runFormulaCommand(const QStringList& args, QTextStream& out, QTextStream& err);
