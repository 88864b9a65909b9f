#pragma once

#include "host/HostExport.h"
#include "host/Console.h"
#include "host/Snapin.h"
#include "host/TActionList.h"
#include "host/TFrameHolder.h"

namespace host {

// Base of a module's viewer: the console, the frame (owned by the viewer, see
// TFrameHolder), the frame's action list and a type code. The frame is created
// through InternalCreateFrame before it is first shown or handed out, and
// destroyed through InternalDestroyFrame when the last reference goes.
class VINDRA_HOST_EXPORT TCustomViewer : public TInterfacedObject<IViewer>, protected TFrameHolder {
public:
    explicit TCustomViewer(IConsole* console);

    // Does nothing; a module's viewer loads what its frame shows.
    void Load(ISnapin* snapin) override;
    void Show() override;
    void Hide() override;
    TActionList* GetActionList() override;
    QWidget* GetFrame() override;

    IConsole* console() const { return m_console.get(); }
    int typeCode() const { return m_typeCode; }

protected:
    void BeforeDestruction() override;

    ComPtr<IConsole> m_console;
    // Set by InternalCreateFrame; the frame owns it.
    QPointer<TActionList> m_actionList;
    int m_typeCode = 0;
};

} // namespace host
