#pragma once

#include <QString>
#include <optional>

namespace console {

// The interface version a plug-in of the time before plug-in metadata declared
// in its exported `VindraPluginApiVersion`, read from the library file as it
// lies on disk: the library is not loaded, so none of its code runs. Nothing
// when the file is no such library (or not one this reader understands).
std::optional<int> legacyPluginApiVersion(const QString& path);

} // namespace console
