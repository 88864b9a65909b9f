#pragma once

#include "console/registers/RegisterContext.h"

#include <QObject>
#include <QPointer>

class QAction;

namespace console {

class HostConsole;
class MainWindow;
class RegisterWindow;

// The "Šifarnici" menu of the main window: partners, products, warehouses,
// users and rights (for administrators only) and the company's data. Each
// register opens in a window of its own, once; choosing it again brings that
// window to the front.
class RegistersMenu : public QObject {
    Q_OBJECT
public:
    RegistersMenu(MainWindow& window, HostConsole& console);

    RegisterWindow* openPartners();
    RegisterWindow* openProducts();
    RegisterWindow* openWarehouses();
    // Null, after saying so, when the signed-in user is no administrator.
    RegisterWindow* openUsers();
    void openCompany();
    // On a database without the company's data, opens its form, once per
    // database: a shop that closes it is not asked again.
    void offerCompanyForm();

    QAction* usersAction() const { return m_users; }

private:
    RegisterContext context() const;
    RegisterWindow* show(QPointer<RegisterWindow>& slot, const std::function<RegisterWindow*()>& make);

    MainWindow& m_window;
    HostConsole& m_console;
    QAction* m_users;
    QPointer<RegisterWindow> m_partners, m_products, m_warehouses, m_userWindow;
};

} // namespace console
