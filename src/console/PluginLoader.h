#pragma once

#include "host/Snapin.h"

#include <QPluginLoader>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace host {
class IConsole;
class IPlugin;
}

namespace console {

// Where a plug-in stands. A plug-in that fails at any step keeps the error and
// stays out; the others go on.
enum class PluginState {
    Found,   // a library file in the plug-in folder
    Loaded,  // its contract fits and the library is loaded, not yet initialised
    Running, // initialised, its factory held (and its snap-in, once created)
    Stopped, // released and unloaded
    Failed   // refused: see error
};

struct PluginSpec {
    QString path;
    QString fileName;
    // From the plug-in's metadata, read before the library is loaded.
    QString name;
    QString version;
    QString vendor;
    int contractVersion = 0;
    int contractCompatVersion = 0;
    PluginState state = PluginState::Found;
    QString error;
    std::unique_ptr<QPluginLoader> loader;
    host::IPlugin* plugin = nullptr; // the root object, owned by the loader
    bool initialized = false;
    host::ComPtr<host::ISnapinFactory> factory;
    host::ComPtr<host::ISnapin> snapin;
};

// Loads every plug-in of one folder. A plug-in's metadata is read from the file
// before the library is loaded; one built for a contract the host does not
// speak, or a library that is no plug-in of ours, is never loaded at all. A
// plug-in that fits is loaded, initialised and asked for its factory. The
// library stays loaded while its snap-in lives; at the end the snap-ins go
// first, then the factories, then each plug-in is shut down and unloaded.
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
    // One line per refused plug-in (and for a missing folder), naming it by its
    // metadata's name where it has one, and by its file.
    QStringList errors() const;
    // Releases every snap-in, then every factory, then shuts down and unloads
    // the plug-ins, each in the reverse order of loading.
    void unloadAll();

private:
    void load(PluginSpec& spec);
    static bool readMetadata(PluginSpec& spec);
    static void fail(PluginSpec& spec, const QString& error);
    static void release(PluginSpec& spec);

    QString m_directory;
    QString m_folderError;
    std::vector<std::unique_ptr<PluginSpec>> m_plugins;
};

} // namespace console
