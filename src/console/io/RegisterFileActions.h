#pragma once

#include <QObject>

class QMenu;
class QWidget;

namespace db {
class Connection;
}

namespace console {

class RegisterWindow;
struct RegisterTable;

// "Uvoz" and "Izvoz" of the partners and products in the window's file menu
// and in their registers.
class RegisterFileActions : public QObject {
    Q_OBJECT
public:
    explicit RegisterFileActions(db::Connection& connection, QObject* parent = nullptr);
    // Inserts the two submenus at the top of the menu.
    void addTo(QMenu* fileMenu, QWidget* window);
    // "Uvoz..." and "Izvoz..." in a register's own menu, above its closing
    // entry: the import reads the list again, the export writes the rows the
    // search shows.
    static void addToRegister(RegisterWindow& window, const RegisterTable& table);

private:
    db::Connection& m_connection;
};

} // namespace console
