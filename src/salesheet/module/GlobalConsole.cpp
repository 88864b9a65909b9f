#include "module/GlobalConsole.h"

host::ComPtr<host::IConsole> GlobalConsole;
