#pragma once

#include "host/Snapin.h"

// What a plug-in library exports, with C linkage:
//   const int VindraPluginApiVersion;     checked before anything else is called
//   host::ISnapinFactory* GetSnapinFactory();  a new counted reference to the
//                                          module's one factory; creates nothing
// A host calls GetSnapinFactory only when the plug-in's version equals its own.
namespace host {

inline constexpr int PluginApiVersion = 1;
inline constexpr const char* PluginApiVersionSymbol = "VindraPluginApiVersion";
inline constexpr const char* PluginEntrySymbol = "GetSnapinFactory";

using GetSnapinFactoryFn = ISnapinFactory* (*)();

} // namespace host
