#include "host/PluginApi.h"

namespace host {

// Out of line, so that the interface's type has one home in the contract library.
IPlugin::~IPlugin() = default;

bool contractFits(int pluginVersion, int pluginCompatVersion)
{
    return ContractCompatVersion <= pluginVersion && pluginCompatVersion <= ContractVersion;
}

} // namespace host
