#pragma once

#include "host/Console.h"

// The console of the latest snap-in request; every host service lookup outside
// the viewer goes through it. Released when the module is unloaded.
extern host::ComPtr<host::IConsole> GlobalConsole;
