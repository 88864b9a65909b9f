#include "module/SalesheetSnapin.h"

#include "data/SalesheetDMUnit.h"
#include "db/Error.h"
#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "host/TCustomViewerForm.h"
#include "data/GlobalConsole.h"
#include "module/SalesheetCommands.h"
#include "module/SalesheetConnect.h"
#include "module/SalesheetProductEditor.h"
#include "resources/SalesheetResourceString.h"
#include "ui/SalesheetDetailUnit.h"
#include "ui/SalesheetNavigatorUnit.h"
#include "ui/SalesheetViewerUnit.h"
#include "widgets/DbGrid.h"

namespace {

// The module's texts are literals in the library's own memory; a copy that the
// host keeps (a menu caption, say) must stay readable after it is unloaded.
QString heapCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}

// The viewer's frame is always the one its InternalCreateFrame made.
host::TCustomViewerForm* viewerForm(QWidget* frame)
{
    return static_cast<host::TCustomViewerForm*>(frame);
}

} // namespace

host::ComPtr<host::ISnapin> TSalesheetSnapinFactory::CreateSnapin(host::IConsole* console)
{
    if (!m_snapin)
        m_snapin = host::makeInterfaced<TSalesheetSnapin>(console);
    host::ComPtr<host::ISnapin> snapin = m_snapin;
    GlobalConsole = host::ComPtr<host::IConsole>(console);
    return snapin;
}

TSalesheetSnapin::TSalesheetSnapin(host::IConsole* console) : host::TCustomSnapin(console)
{
    m_dataSet = SalesheetDM->SalesheetZQ;
    // A copy of its own: the host keeps the picture however the data module's
    // list changes.
    m_image = SalesheetDM->ImageList.value(0).copy();
    m_name = heapCopy(_SALESHEET_MOD_NAME);
    m_description = heapCopy(_SALESHEET_MOD_DESC);
    m_snapinType = SalesheetSnapinType;
    m_viewer = host::makeInterfaced<TSalesheetViewer>(console);
    m_navigator = host::makeInterfaced<TSalesheetNavigator>(console);
    m_commands = host::makeInterfaced<TSalesheetCommands>();
}

TSalesheetSnapin::~TSalesheetSnapin()
{
    // The reverse of their creation: navigator, then viewer.
    m_navigator = nullptr;
    m_viewer = nullptr;
    m_commands = nullptr;
}

bool TSalesheetSnapin::QueryInterface(const QUuid& iid, void** out)
{
    if (iid == IID_ISalesheet)
        return host::provideInterface(static_cast<ISalesheet*>(this), out);
    if (iid == host::IID_IViewer)
        return host::provideInterface(m_viewer.get(), out);
    if (iid == host::IID_INavigable)
        return host::provideInterface(m_navigator.get(), out);
    if (iid == host::IID_ICommandProvider)
        return host::provideInterface(m_commands.get(), out);
    if (iid == host::IID_IDocumentViewer) {
        // One per request: it holds nothing but the form it opens.
        const auto documents = host::makeInterfaced<TSalesheetDocumentViewer>();
        return host::provideInterface<host::IDocumentViewer>(documents.get(), out);
    }
    if (iid == host::IID_IProductEditor || iid == host::IID_IRecordUsage) {
        const auto editor = host::makeInterfaced<TSalesheetProductEditor>();
        if (iid == host::IID_IProductEditor)
            return host::provideInterface<host::IProductEditor>(editor.get(), out);
        return host::provideInterface<host::IRecordUsage>(editor.get(), out);
    }
    return host::TCustomSnapin::QueryInterface(iid, out);
}

TSalesheetViewer::TSalesheetViewer(host::IConsole* console) : host::TCustomViewer(console)
{
    m_typeCode = SalesheetSnapinType;
}

void TSalesheetViewer::InternalCreateFrame()
{
    auto* form = new TSalesheetViewerForm;
    m_frame = form;
    m_actionList = form->ActionList;
}

void TSalesheetViewer::Show()
{
    host::TCustomViewer::Show();
    m_console->SetActiveGrid(viewerForm(m_frame)->DBG);
}

void TSalesheetViewer::Hide()
{
    host::TCustomViewer::Hide();
    m_console->SetActiveGrid(nullptr);
}

void TSalesheetViewer::Load(host::ISnapin* snapin)
{
    Q_UNUSED(snapin);
    // The host calls in here: nothing may escape, so a refused connect is shown.
    try {
        if (!ConnectSalesheetDM(m_console.get()))
            host::ShowError(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME));
    } catch (const db::Error& e) {
        host::ShowError(e.message());
    }
}

void TSalesheetNavigator::InternalCreateFrame()
{
    m_frame = new TSalesheetNavigatorForm;
}

void TSalesheetNavigator::ShowNavigator()
{
    auto* frame = static_cast<TSalesheetNavigatorForm*>(ensureFrame());
    if (!frame->SearchKeysReady && SalesheetDM->connected()) {
        frame->SearchKeysReady = true;
        frame->SetSearchProps();
    }
    // The list starts with every sheet, newest first, as a search without keys
    // gives it.
    if (frame->SearchKeysReady && !SalesheetDM->SalesheetZQ->isActive())
        frame->FindButtonClick();
    host::TCustomNavigator::ShowNavigator();
}
