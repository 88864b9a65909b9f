#include "data/GlobalConsole.h"

host::ComPtr<host::IConsole> GlobalConsole;
