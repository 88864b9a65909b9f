#pragma once

#include "console/help/AboutDialog.h"
#include "host/Snapin.h"

#include <QMainWindow>
#include <QPointer>
#include <vector>

class QDockWidget;
class QLabel;
class QListWidget;
class QMenu;
class QToolBar;

namespace console {

// The host's window: the snap-ins by name and image at the top left, the shown
// snap-in's navigator docked below them and its viewer in the centre, the
// viewer's actions in a menu named after the snap-in and in a tool bar.
// The frames belong to their modules: the window only borrows them for display
// and gives them back before it lets go of the snap-ins.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // databaseText: the database's URL (it never holds a password).
    MainWindow(std::vector<host::ComPtr<host::ISnapin>> snapins, const QString& databaseText,
               const QString& userName, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Geometry and dock layout of the last session (QSettings); from then on
    // they are saved when the window closes.
    void restoreLayout();
    void saveLayout() const;
    // What "O programu" tells of the database in use.
    void setSchemaVersion(int version) { m_about.schemaVersion = version; }

    // Shows the snap-in at index; a database error is shown and the window goes on.
    void activateSnapin(int index);
    int activeSnapin() const { return m_active; }
    // Gives every frame back and lets go of the snap-ins; the plug-ins may
    // be unloaded afterwards. Called again, it does nothing.
    void releaseSnapins();

    QListWidget* snapinList() const { return m_list; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* snapinMenu() const { return m_snapinMenu; }
    // "Šifarnici": the host's registers.
    QMenu* registersMenu() const { return m_registersMenu; }
    // The snap-ins the window shows; none once they are released.
    std::vector<host::ComPtr<host::ISnapin>> snapins() const;
    QToolBar* snapinToolBar() const { return m_toolBar; }
    QDockWidget* navigatorDock() const { return m_navigatorDock; }
    QWidget* viewerFrame() const { return m_viewerFrame; }
    QWidget* navigatorFrame() const { return m_navigatorFrame; }

signals:
    // "Datoteka > Veza sa bazom...": the workstation's database is to be chosen anew.
    void connectionSettingsRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Entry {
        host::ComPtr<host::ISnapin> snapin;
        host::ComPtr<host::IViewer> viewer;
        host::ComPtr<host::INavigable> navigator;
    };

    void buildMenus();
    void deactivate();
    void showAbout();
    static void borrow(QWidget* frame, QWidget* holder);
    static void giveBack(QPointer<QWidget>& frame);

    std::vector<Entry> m_entries;
    int m_active = -1;
    bool m_remember = false;
    AboutInfo m_about;
    QListWidget* m_list;
    QWidget* m_viewerHolder;
    QWidget* m_navigatorHolder;
    QDockWidget* m_snapinDock;
    QDockWidget* m_navigatorDock;
    QLabel* m_emptyLabel;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_snapinMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_registersMenu = nullptr;
    QToolBar* m_toolBar;
    QPointer<QWidget> m_viewerFrame;
    QPointer<QWidget> m_navigatorFrame;
    // The viewer's actions added to the navigator's frame, taken back with it.
    QList<QPointer<QAction>> m_lentActions;
};

} // namespace console
