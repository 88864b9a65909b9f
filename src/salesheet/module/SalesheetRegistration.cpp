// The library's entry points and its module-wide references.
//
// Loading the library creates SalesheetDM (a QObject that makes pixmaps), so a
// QGuiApplication must exist before the library is loaded; the host loads its
// plug-ins after creating its QApplication, and unloads them before destroying
// it, since unloading destroys the module's widgets.

#include "data/SalesheetDMUnit.h"
// Before `module`: the data module copies the host's refusal texts into its
// validations when it is made, and an inline text is made before an object of
// a file that includes it only when the include comes first.
#include "host/HostTexts.h"
#include "host/PluginApi.h"
#include "data/GlobalConsole.h"
#include "module/SalesheetSnapin.h"

#include <memory>

namespace {

// Created when the library is loaded: the data module first, then the factory
// (whose snap-in reads the data module when it is made). This file's static
// objects are initialised before those of the module's other files, so making
// the data module must not read another file's namespace-scope object that
// needs run-time initialisation (a QString made at start-up, say).
class SalesheetModule {
public:
    SalesheetModule() : m_dm(std::make_unique<TSalesheetDM>())
    {
        SalesheetDM = m_dm.get();
        m_factory = host::makeInterfaced<TSalesheetSnapinFactory>();
    }

    // The factory holds the snap-in, which holds the viewer and the navigator
    // with their frames; all of them, and the console, go while the data
    // module they show is still there.
    void unload()
    {
        m_factory = nullptr;
        GlobalConsole = nullptr;
        SalesheetDM = nullptr;
        m_dm.reset();
    }

    host::ISnapinFactory* newFactoryReference() const
    {
        host::ComPtr<host::ISnapinFactory> reference = m_factory;
        return reference.detach();
    }

private:
    std::unique_ptr<TSalesheetDM> m_dm;
    host::ComPtr<host::ISnapinFactory> m_factory;
};

SalesheetModule module;

// Static objects of the module's other files were constructed after `module`
// and so would be destroyed before it. The library's termination functions run
// before any static object is destroyed: unloading from one keeps everything
// the snap-in and the data module touch on their way out alive.
__attribute__((destructor)) void unloadModule()
{
    module.unload();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) extern const int VindraPluginApiVersion = host::PluginApiVersion;

__attribute__((visibility("default"))) host::ISnapinFactory* GetSnapinFactory()
{
    return module.newFactoryReference();
}

} // extern "C"
