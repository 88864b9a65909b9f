#pragma once

#include <QStringList>

#include <functional>

class QTextStream;
class TSalesheetSearch;

namespace db {
class Query;
}

// The keys of the list's search panel as command options, so that every
// command that picks sheets picks them as the list does.
namespace SheetSearchOptions {

// The options as a usage line shows them.
extern const char* const Usage;

enum class Result { Ok, Usage, Refused };

// Fills the search from the options; a refusal (a status that is none of the
// list's three) is told on err.
Result Parse(const QStringList& args, TSalesheetSearch& search, QTextStream& err);

// Parses the options, opens the sheets they pick in the list's order and
// hands them to work. The exit code: usage's for wrong options, 1 for a
// refusal or a database error (told on err), else work's.
int Run(const QStringList& args, QTextStream& err, const std::function<int()>& usage,
        const std::function<int(db::Query& sheets)>& work);

} // namespace SheetSearchOptions
