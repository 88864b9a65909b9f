#pragma once

#include <QStringList>
#include <QStringView>

// A list of texts in one string: entries separated by ";" or by blanks
// (characters 1 to 32), an entry in double quotes keeping its blanks and
// semicolons with "" standing for one quote, and a ";" at the very end adding
// one empty entry. The colour presets are stored this way, and the bounds and
// values of a formula's RANGES are written the same way.
QStringList SplitDelimited(QStringView text);

// The list written so that SplitDelimited gives it back: joined with ";",
// an entry quoted when it holds a blank, a character below 32, a quote or a ";".
QString JoinDelimited(const QStringList& entries);
