// The plug-in's root object: the host creates it only after it has read the
// metadata and found the contract fits, and builds the module through it.
//
// Nothing of the module is made when the library is loaded: the data module
// (a QObject that makes pixmaps) is made in initialize(), which the host calls
// with its QApplication running, and goes in shutdown(), before the library is
// unloaded and while that application still exists.

#include "data/GlobalConsole.h"
#include "data/SalesheetDMUnit.h"
#include "host/PluginApi.h"
#include "module/SalesheetSnapin.h"

#include <QObject>
#include <memory>

namespace {

class SalesheetPlugin : public QObject, public host::IPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.vindra.Plugin" FILE "salesheet.json")
    Q_INTERFACES(host::IPlugin)

public:
    ~SalesheetPlugin() override { shutdown(); }

    // The data module first: the snap-in reads it when the factory makes it.
    void initialize() override
    {
        if (m_dm)
            return;
        m_dm = std::make_unique<TSalesheetDM>();
        SalesheetDM = m_dm.get();
        m_factory = host::makeInterfaced<TSalesheetSnapinFactory>();
    }

    host::ISnapinFactory* GetSnapinFactory() override
    {
        host::ComPtr<host::ISnapinFactory> reference = m_factory;
        return reference.detach();
    }

    // The factory holds the snap-in, which holds the viewer and the navigator
    // with their frames; all of them, and the console, go while the data
    // module they show is still there.
    void shutdown() override
    {
        m_factory = nullptr;
        GlobalConsole = nullptr;
        SalesheetDM = nullptr;
        m_dm.reset();
    }

private:
    std::unique_ptr<TSalesheetDM> m_dm;
    host::ComPtr<host::ISnapinFactory> m_factory;
};

} // namespace

#include "SalesheetRegistration.moc"
