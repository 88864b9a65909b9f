#pragma once

#include "host/HostExport.h"
#include "host/Console.h"
#include "host/Snapin.h"
#include "host/TFrameHolder.h"

namespace host {

// Base of a module's navigator (the search panel): holds the frame under the
// same rule as the viewer's (see TFrameHolder).
class VINDRA_HOST_EXPORT TCustomNavigator : public TInterfacedObject<INavigable>, protected TFrameHolder {
public:
    explicit TCustomNavigator(IConsole* console);

    void ShowNavigator() override;
    void HideNavigator() override;
    QWidget* GetFrame() override;

    IConsole* console() const { return m_console.get(); }

protected:
    void BeforeDestruction() override;

    ComPtr<IConsole> m_console;
};

} // namespace host
