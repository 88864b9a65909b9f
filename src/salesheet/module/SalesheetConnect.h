#pragma once

namespace host {
class IConsole;
}

// Opens SalesheetDM's connection through the console's security service: when
// the data module holds no connection object yet it is given the host's shared
// one, and then the service connects it. An open connection is left alone and
// no service is looked up. Answers false, changing nothing, when there is no
// console or it offers no security service. Raises db::Error when connecting
// fails.
bool ConnectSalesheetDM(host::IConsole* console);
