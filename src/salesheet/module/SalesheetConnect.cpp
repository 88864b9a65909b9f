#include "module/SalesheetConnect.h"

#include "data/SalesheetDMUnit.h"
#include "host/Console.h"
#include "host/Services.h"

bool ConnectSalesheetDM(host::IConsole* console)
{
    if (SalesheetDM->connected())
        return true;
    host::ComPtr<host::ISecurityService> security;
    if (!console || !console->GetService(security))
        return false;
    // A connection object handed over earlier is kept: only its state is fixed.
    if (!SalesheetDM->connection())
        SalesheetDM->SetZConnection(security->GetConnection());
    security->Connect();
    return true;
}
