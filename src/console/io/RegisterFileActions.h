#pragma once

#include <QObject>

class QMenu;
class QWidget;

namespace db {
class Connection;
}

namespace console {

// "Uvoz" and "Izvoz" of the partners and products in the window's file menu.
class RegisterFileActions : public QObject {
    Q_OBJECT
public:
    explicit RegisterFileActions(db::Connection& connection, QObject* parent = nullptr);
    // Inserts the two submenus at the top of the menu.
    void addTo(QMenu* fileMenu, QWidget* window);

private:
    db::Connection& m_connection;
};

} // namespace console
