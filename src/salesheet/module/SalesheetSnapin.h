#pragma once

#include "host/CommandProvider.h"
#include "host/TCustomNavigator.h"
#include "host/TCustomSnapin.h"
#include "host/TCustomSnapinFactory.h"
#include "host/TCustomViewer.h"
#include "module/SalesheetIntf.h"

// The type code of the sales sheet snap-in and of its viewer.
inline constexpr int SalesheetSnapinType = 2051;

// Hands out the module's one snap-in. Every request stores its console in
// GlobalConsole, so the console of the latest request is the one the module
// reaches its services through.
class TSalesheetSnapinFactory : public host::TCustomSnapinFactory {
public:
    host::ComPtr<host::ISnapin> CreateSnapin(host::IConsole* console) override;
};

// The sales sheet list (viewer) and its search panel (navigator). Asked for
// IViewer, INavigable or ICommandProvider the snap-in answers the object it
// holds for that job, not itself; asked for ISalesheet, itself.
class TSalesheetSnapin : public host::TCustomSnapin, public ISalesheet {
public:
    explicit TSalesheetSnapin(host::IConsole* console);
    ~TSalesheetSnapin() override;

    bool QueryInterface(const QUuid& iid, void** out) override;

private:
    host::ComPtr<host::IViewer> m_viewer;
    host::ComPtr<host::INavigable> m_navigator;
    host::ComPtr<host::ICommandProvider> m_commands;
};

// The viewer: its frame lists SalesheetDS, and the console's active grid
// follows the frame's grid while it is shown.
class TSalesheetViewer : public host::TCustomViewer {
public:
    explicit TSalesheetViewer(host::IConsole* console);

    // Connects the data module through this viewer's console unless its
    // connection is open already. A missing security service is shown in an
    // error box and a later Load tries again; so is a failed connect.
    void Load(host::ISnapin* snapin) override;
    void Show() override;
    void Hide() override;

protected:
    void InternalCreateFrame() override;
};

// The navigator: the first time it is shown over an open connection, its
// frame's search keys are set up; before that they stay unset.
class TSalesheetNavigator : public host::TCustomNavigator {
public:
    using host::TCustomNavigator::TCustomNavigator;

    void ShowNavigator() override;

protected:
    void InternalCreateFrame() override;
};
