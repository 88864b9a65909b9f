#pragma once

#include "host/Snapin.h"

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace host {
class IConsole;
}

namespace console {

// Where a plug-in stands. A plug-in that fails at any step keeps the error and
// stays out; the others go on.
enum class PluginState {
    Found,   // a library file in the plug-in folder
    Loaded,  // the library is loaded and its API version matches
    Running, // its factory is held (and its snap-in, once created)
    Stopped, // released and unloaded
    Failed   // refused: see error
};

struct PluginSpec {
    QString path;
    QString fileName;
    PluginState state = PluginState::Found;
    QString error;
    std::unique_ptr<QLibrary> library;
    host::ComPtr<host::ISnapinFactory> factory;
    host::ComPtr<host::ISnapin> snapin;
};

// Loads every plug-in of one folder. The API version a library exports is
// read before any of its functions is called; a library of another version,
// or one that is not a plug-in at all, is unloaded untouched. The library stays
// loaded while its snap-in lives; at the end the snap-ins go first, then the
// factories, and only then are the libraries unloaded.
class PluginLoader {
public:
    explicit PluginLoader(QString directory);
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // "../plugins" from the executable in a build; the library folder's vindra/plugins once installed.
    static QString defaultDirectory();
    const QString& directory() const { return m_directory; }

    // Loads the libraries of the folder in name order; a missing folder is an error of its own.
    void loadAll();
    // Asks each running plug-in's factory for its snap-in with the console.
    void createSnapins(host::IConsole* console);
    // The snap-ins created, in load order.
    std::vector<host::ComPtr<host::ISnapin>> snapins() const;
    const std::vector<std::unique_ptr<PluginSpec>>& plugins() const { return m_plugins; }
    // One line per refused plug-in (and for a missing folder), naming it.
    QStringList errors() const;
    // Releases every snap-in, then every factory, then unloads the libraries,
    // each in the reverse order of loading.
    void unloadAll();

private:
    void load(PluginSpec& spec);
    static void fail(PluginSpec& spec, const QString& error);

    QString m_directory;
    QString m_folderError;
    std::vector<std::unique_ptr<PluginSpec>> m_plugins;
};

} // namespace console
