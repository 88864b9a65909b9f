#pragma once

#include "host/HostExport.h"
#include "host/Interfaces.h"

#include <QStringList>

class QTextStream;

namespace host {

inline const QUuid IID_ICommandProvider{"{5B0E3C61-7A7D-4C1E-9E3B-2D6F0A4C8B17}"};

// Subcommands of the `vindra` program that a module answers without a window
// (`vindra number ...`): the console finds them by asking the snap-in for this
// interface, having handed it a console whose connection is open.
class VINDRA_HOST_EXPORT ICommandProvider : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_ICommandProvider; }

    // The names of the commands, e.g. "formula", "number".
    virtual QStringList Commands() = 0;
    // Runs one; args are the words after the command's name. Answers the exit
    // code: 0 done, 1 refused (the reason on err), 2 wrong arguments.
    virtual int RunCommand(const QString& name, const QStringList& args, QTextStream& out, QTextStream& err) = 0;
};

} // namespace host
