#pragma once

#include "host/CommandProvider.h"

// The module's subcommands of the `vindra` program, answered for the snap-in.
// Each runs with SalesheetDM connected through GlobalConsole's security service.
class TSalesheetCommands : public host::TInterfacedObject<host::ICommandProvider> {
public:
    QStringList Commands() override;
    // Unknown names answer 2. No error escapes to the host: a refusal of the
    // data module or of the connection is written on err and answers 1.
    int RunCommand(const QString& name, const QStringList& args, QTextStream& out, QTextStream& err) override;
};
