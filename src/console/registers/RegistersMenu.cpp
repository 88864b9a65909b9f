#include "console/registers/RegistersMenu.h"

#include "console/HostConsole.h"
#include "console/MainWindow.h"
#include "console/io/RegisterColumns.h"
#include "console/io/RegisterFileActions.h"
#include "console/registers/CompanyForm.h"
#include "console/registers/ProductRegister.h"
#include "console/registers/RegisterWindow.h"
#include "console/registers/UserRegister.h"
#include "host/HostTexts.h"
#include "host/MessageBox.h"

#include <QAction>
#include <QMenu>

namespace console {

RegistersMenu::RegistersMenu(MainWindow& window, HostConsole& console) : QObject(&window), m_window(window), m_console(console)
{
    QMenu* menu = window.registersMenu();
    menu->addAction(QStringLiteral("&Partneri"), this, &RegistersMenu::openPartners)->setObjectName(QStringLiteral("partnersAction"));
    menu->addAction(QStringLiteral("P&roizvodi"), this, &RegistersMenu::openProducts)->setObjectName(QStringLiteral("productsAction"));
    menu->addAction(QStringLiteral("&Magacini"), this, &RegistersMenu::openWarehouses)->setObjectName(QStringLiteral("warehousesAction"));
    menu->addSeparator();
    m_users = menu->addAction(QStringLiteral("&Korisnici i prava"), this, &RegistersMenu::openUsers);
    m_users->setObjectName(QStringLiteral("usersAction"));
    QAction* company = menu->addAction(QStringLiteral("Po&daci o firmi..."), this, &RegistersMenu::openCompany);
    company->setObjectName(QStringLiteral("companyAction"));
    // Only an administrator sees the users; the right is read when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        try {
            m_users->setVisible(UserRegister::mayManage(context()));
        } catch (const db::Error&) {
            m_users->setVisible(false);
        }
    });
    try {
        m_users->setVisible(UserRegister::mayManage(context()));
    } catch (const db::Error&) {
        m_users->setVisible(false);
    }
}

RegisterContext RegistersMenu::context() const
{
    RegisterContext c;
    c.connection = m_console.connection();
    c.userId = m_console.currentUser() ? m_console.currentUser()->id : 0;
    MainWindow* window = &m_window;
    c.snapins = [window] { return window->snapins(); };
    return c;
}

RegisterWindow* RegistersMenu::show(QPointer<RegisterWindow>& slot, const std::function<RegisterWindow*()>& make)
{
    if (!slot) {
        try {
            slot = make();
        } catch (const db::Error& e) {
            host::ShowError(e.message());
            return nullptr;
        }
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

RegisterWindow* RegistersMenu::openPartners()
{
    return show(m_partners, [this] {
        auto* w = new RegisterWindow(context(), registers::partners(), &m_window);
        RegisterFileActions::addToRegister(*w, RegisterTable::partners());
        return w;
    });
}

RegisterWindow* RegistersMenu::openProducts()
{
    return show(m_products, [this] {
        auto* w = new ProductRegister(context(), &m_window);
        RegisterFileActions::addToRegister(*w, RegisterTable::products());
        return w;
    });
}

RegisterWindow* RegistersMenu::openWarehouses()
{
    return show(m_warehouses, [this] { return new RegisterWindow(context(), registers::warehouses(), &m_window); });
}

RegisterWindow* RegistersMenu::openUsers()
{
    try {
        if (!UserRegister::mayManage(context())) {
            host::ShowError(host::_CMN_NO_PRIVILEGE);
            return nullptr;
        }
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return nullptr;
    }
    return show(m_userWindow, [this] { return new UserRegister(context(), &m_window); });
}

void RegistersMenu::openCompany()
{
    try {
        CompanyForm::exec(*m_console.connection(), &m_window);
    } catch (const db::Error& e) {
        host::ShowError(e.message());
    }
}

void RegistersMenu::offerCompanyForm()
{
    try {
        if (!CompanyForm::shouldOffer(*m_console.connection()))
            return;
        CompanyForm::markOffered(*m_console.connection());
    } catch (const db::Error& e) {
        host::ShowError(e.message());
        return;
    }
    openCompany();
}

} // namespace console
