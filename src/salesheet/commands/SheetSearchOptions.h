#pragma once

#include <QStringList>

class QTextStream;
class TSalesheetSearch;

// The keys of the list's search panel as command options, so that every
// command that picks sheets picks them as the list does.
namespace SheetSearchOptions {

// The options as a usage line shows them.
extern const char* const Usage;

enum class Result { Ok, Usage, Refused };

// Fills the search from the options; a refusal (a status that is none of the
// list's three) is told on err.
Result Parse(const QStringList& args, TSalesheetSearch& search, QTextStream& err);

} // namespace SheetSearchOptions
