#include "console/MainWindow.h"

#include "console/help/AboutDialog.h"
#include "console/help/HelpSystem.h"
#include "db/Error.h"
#include "host/HelpContext.h"
#include "host/MessageBox.h"
#include "host/TActionList.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace console {

namespace {

const QString geometryKey = QStringLiteral("MainWindow/geometry");
const QString stateKey = QStringLiteral("MainWindow/state");

QWidget* holderWidget(QWidget* parent, const QString& name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return w;
}

} // namespace

MainWindow::MainWindow(std::vector<host::ComPtr<host::ISnapin>> snapins, const QString& databaseText,
                       const QString& userName, QWidget* parent)
    : QMainWindow(parent),
      m_about{databaseText, 0},
      m_list(new QListWidget(this)),
      m_viewerHolder(holderWidget(this, QStringLiteral("viewerHolder"))),
      m_navigatorHolder(holderWidget(this, QStringLiteral("navigatorHolder"))),
      m_snapinDock(new QDockWidget(QStringLiteral("Moduli"), this)),
      m_navigatorDock(new QDockWidget(QStringLiteral("Pretraga"), this)),
      m_emptyLabel(new QLabel(QStringLiteral("Nijedan modul nije učitan."), m_viewerHolder)),
      m_toolBar(new QToolBar(QStringLiteral("Radnje"), this))
{
    setObjectName(QStringLiteral("mainWindow"));
    host::help::setContext(this, host::help::MainWindow);
    setWindowTitle(QStringLiteral("Vindra — %1 — %2").arg(databaseText, userName));
    // The installed icon; a build that is not installed has only the theme's generic one.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("rs.vindra.Vindra"), QIcon::fromTheme(QStringLiteral("applications-office"))));

    for (auto& s : snapins) {
        Entry e;
        e.viewer = s.query<host::IViewer>();
        e.navigator = s.query<host::INavigable>();
        e.snapin = std::move(s);
        auto* item = new QListWidgetItem(QIcon(e.snapin->GetImage()), e.snapin->GetName(), m_list);
        item->setToolTip(e.snapin->GetDescription());
        m_entries.push_back(std::move(e));
    }

    m_list->setObjectName(QStringLiteral("snapinList"));
    m_list->setIconSize(QSize(16, 16));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    const int rows = qMax(1, m_list->count());
    m_list->setFixedHeight(rows * (m_list->fontMetrics().height() + 10) + 2 * m_list->frameWidth() + 4);
    m_snapinDock->setObjectName(QStringLiteral("snapinDock"));
    m_snapinDock->setWidget(m_list);
    m_snapinDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, m_snapinDock);

    m_navigatorDock->setObjectName(QStringLiteral("navigatorDock"));
    m_navigatorDock->setWidget(m_navigatorHolder);
    m_navigatorDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                                 | QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::LeftDockWidgetArea, m_navigatorDock);
    splitDockWidget(m_snapinDock, m_navigatorDock, Qt::Vertical);
    resizeDocks({m_snapinDock}, {300}, Qt::Horizontal);

    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_viewerHolder->layout()->addWidget(m_emptyLabel);
    m_emptyLabel->setVisible(m_entries.empty());
    setCentralWidget(m_viewerHolder);

    m_toolBar->setObjectName(QStringLiteral("snapinToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    buildMenus();

    auto* status = new QLabel(QStringLiteral("Baza: %1   Korisnik: %2").arg(databaseText, userName), this);
    statusBar()->addPermanentWidget(status, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, &MainWindow::activateSnapin);
    resize(1200, 760);
}

MainWindow::~MainWindow()
{
    releaseSnapins();
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datoteka"));
    m_fileMenu = file;
    QAction* connection = file->addAction(QStringLiteral("&Veza sa bazom..."), this, &MainWindow::connectionSettingsRequested);
    connection->setObjectName(QStringLiteral("connectionAction"));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Izlaz"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    m_snapinMenu = new QMenu(this);
    m_snapinMenu->setObjectName(QStringLiteral("snapinMenu"));
    menuBar()->addMenu(m_snapinMenu);
    m_snapinMenu->menuAction()->setVisible(false);

    m_registersMenu = menuBar()->addMenu(QStringLiteral("Ši&farnici"));
    m_registersMenu->setObjectName(QStringLiteral("registersMenu"));

    m_viewMenu = menuBar()->addMenu(QStringLiteral("&Prikaz"));
    m_viewMenu->addAction(m_snapinDock->toggleViewAction());
    m_viewMenu->addAction(m_navigatorDock->toggleViewAction());
    m_viewMenu->addAction(m_toolBar->toggleViewAction());

    QMenu* help = menuBar()->addMenu(QStringLiteral("Po&moć"));
    help->addAction(QStringLiteral("&Sadržaj"), this, [] { HelpSystem::instance().showContents(); });
    help->addAction(QStringLiteral("&O programu"), this, &MainWindow::showAbout);
}

void MainWindow::restoreLayout()
{
    const QSettings settings;
    restoreGeometry(settings.value(geometryKey).toByteArray());
    restoreState(settings.value(stateKey).toByteArray());
    m_remember = true;
}

void MainWindow::saveLayout() const
{
    QSettings settings;
    settings.setValue(geometryKey, saveGeometry());
    settings.setValue(stateKey, saveState());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_remember)
        saveLayout();
    QMainWindow::closeEvent(event);
}

void MainWindow::borrow(QWidget* frame, QWidget* holder)
{
    frame->setParent(holder);
    holder->layout()->addWidget(frame);
}

void MainWindow::giveBack(QPointer<QWidget>& frame)
{
    if (frame) {
        frame->hide();
        if (QWidget* holder = frame->parentWidget())
            holder->layout()->removeWidget(frame);
        frame->setParent(nullptr);
    }
    frame = nullptr;
}

void MainWindow::activateSnapin(int index)
{
    if (index == m_active || index < 0 || index >= int(m_entries.size()))
        return;
    deactivate();
    m_active = index;
    if (m_list->currentRow() != index)
        m_list->setCurrentRow(index);
    const Entry& e = m_entries[std::size_t(index)];
    const QString name = e.snapin->GetName();
    try {
        if (e.viewer) {
            e.viewer->Load(e.snapin.get());
            if (QWidget* frame = e.viewer->GetFrame()) {
                m_viewerFrame = frame;
                borrow(frame, m_viewerHolder);
            }
            e.viewer->Show();
            if (host::TActionList* actions = e.viewer->GetActionList()) {
                m_snapinMenu->addActions(actions->actions());
                // What the frame's own tool bar shows is not shown twice.
                QList<QAction*> onFrame;
                if (m_viewerFrame)
                    for (const QToolBar* bar : m_viewerFrame->findChildren<QToolBar*>())
                        onFrame += bar->actions();
                for (QAction* a : actions->actions())
                    if (!onFrame.contains(a))
                        m_toolBar->addAction(a);
            }
        }
        if (e.navigator) {
            if (QWidget* frame = e.navigator->GetFrame()) {
                m_navigatorFrame = frame;
                borrow(frame, m_navigatorHolder);
                // The search panel sits beside the list it fills: the list's
                // shortcuts work from it as well.
                if (host::TActionList* actions = e.viewer ? e.viewer->GetActionList() : nullptr)
                    for (QAction* a : actions->actions()) {
                        m_lentActions << a;
                        frame->addAction(a);
                    }
            }
            e.navigator->ShowNavigator();
        }
    } catch (const db::Error& error) {
        host::ShowError(error.message());
    }
    m_snapinMenu->setTitle(name);
    m_snapinMenu->menuAction()->setVisible(!m_snapinMenu->isEmpty());
    m_navigatorDock->setWindowTitle(QStringLiteral("Pretraga — %1").arg(name));
}

void MainWindow::deactivate()
{
    if (m_active < 0)
        return;
    const Entry& e = m_entries[std::size_t(m_active)];
    m_active = -1;
    m_snapinMenu->clear();
    m_snapinMenu->menuAction()->setVisible(false);
    m_toolBar->clear();
    try {
        if (e.viewer)
            e.viewer->Hide();
        if (e.navigator)
            e.navigator->HideNavigator();
    } catch (const db::Error& error) {
        host::ShowError(error.message());
    }
    if (m_navigatorFrame)
        for (QAction* a : std::as_const(m_lentActions))
            if (a)
                m_navigatorFrame->removeAction(a);
    m_lentActions.clear();
    giveBack(m_viewerFrame);
    giveBack(m_navigatorFrame);
}

void MainWindow::releaseSnapins()
{
    deactivate();
    m_list->clear();
    m_entries.clear();
}

std::vector<host::ComPtr<host::ISnapin>> MainWindow::snapins() const
{
    std::vector<host::ComPtr<host::ISnapin>> out;
    for (const Entry& e : m_entries)
        out.push_back(e.snapin);
    return out;
}

void MainWindow::showAbout()
{
    AboutDialog(m_about, this).exec();
}

} // namespace console
