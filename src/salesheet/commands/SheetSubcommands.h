#pragma once

class CommandArguments;
class QTextStream;
class TSalesheetDM;

// The subcommands of `vindra sheet`, each over the connected data module. They
// raise db::Error for a refusal and CommandArguments::UsageError for wrong
// words; a refusal the data module has shown itself (a right) answers 1.
int runSheetNew(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream& err);
int runSheetItem(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream& err);
int runSheetSetItem(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream& err);
int runSheetDeleteItem(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream& err);
int runSheetTakeOver(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream& err);
int runSheetReturn(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream& err);
int runSheetMakeErrand(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream& err);
int runSheetDelete(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream& err);
int runSheetShow(TSalesheetDM& dm, const CommandArguments& args, QTextStream& out, QTextStream& err);
