#include "console/Application.h"

#include "console/ConnectionDialog.h"
#include "console/HostConsole.h"
#include "console/InitCommand.h"
#include "console/KeychainSecretStore.h"
#include "console/MainWindow.h"
#include "console/PasswordHash.h"
#include "console/PluginLoader.h"
#include "console/SignInDialog.h"
#include "console/TerminalPrompt.h"
#include "console/UserCommand.h"
#include "console/WorkstationDatabase.h"
#include "console/backup/BackupActions.h"
#include "console/backup/BackupCommand.h"
#include "console/help/HelpKeyFilter.h"
#include "console/io/IoCommand.h"
#include "console/io/RegisterFileActions.h"
#include "console/registers/RegistersMenu.h"
#include "db/Schema.h"
#include "host/CommandProvider.h"
#include "host/DocumentViewer.h"
#include "host/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <cstdio>

namespace console {

namespace {

// Lets the window lay itself out and run what it posted before it is drawn.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Draws the form of the document with that number over the window's picture,
// centred, as it opens over the window. The first snap-in that knows the
// number shows it; none knowing it is an error.
void drawDocumentOver(QPixmap& shot, const std::vector<host::ComPtr<host::ISnapin>>& snapins, const QString& number)
{
    for (const host::ComPtr<host::ISnapin>& snapin : snapins) {
        const host::ComPtr<host::IDocumentViewer> documents = snapin.query<host::IDocumentViewer>();
        QWidget* form = documents ? documents->ShowDocument(number) : nullptr;
        if (!form)
            continue;
        settle();
        const QPixmap picture = form->grab();
        documents->CloseDocument();
        const QRect place(QPoint((shot.width() - picture.width()) / 2, (shot.height() - picture.height()) / 2),
                          picture.size());
        QPainter painter(&shot);
        painter.fillRect(place.translated(4, 4), QColor(0, 0, 0, 60));
        painter.drawPixmap(place.topLeft(), picture);
        painter.setPen(QColor(110, 110, 110));
        painter.drawRect(place.adjusted(-1, -1, 0, 0));
        return;
    }
    throw db::Error(QStringLiteral("Dokument broj „%1“ nije pronađen.").arg(number));
}

} // namespace

Application::Application(CommandLine commandLine) : m_cl(std::move(commandLine)), m_out(stdout), m_err(stderr) {}

int Application::run()
{
    int code = 0;
    if (m_cl.isGui())
        code = runWindow();
    else if (m_cl.command == QLatin1String("init"))
        code = runInit();
    else if (m_cl.command == QLatin1String("user"))
        code = runUser();
    else if (IoCommand::handles(m_cl.command, m_cl.args))
        code = runIoCommand();
    else if (BackupCommand::handles(m_cl.command))
        code = BackupCommand::run(m_cl.command, m_cl.args, m_cl.databaseUrl, m_out, m_err);
    else
        code = runModuleCommand();
    m_out.flush();
    m_err.flush();
    return code;
}

QString Application::pluginDirectory() const
{
    return m_cl.pluginDir.isEmpty() ? PluginLoader::defaultDirectory() : m_cl.pluginDir;
}

QByteArray Application::askPasswordInWindow(const db::ConnectionUrl& url)
{
    bool ok = false;
    QString text = QInputDialog::getText(nullptr, QStringLiteral("Lozinka baze"),
                                         QStringLiteral("Lozinka za %1:").arg(url.toString()), QLineEdit::Password,
                                         {}, &ok);
    if (!ok)
        throw db::Error(QStringLiteral("Povezivanje sa bazom je otkazano."));
    QByteArray password = text.toUtf8();
    text.fill(QLatin1Char(' '));
    return password;
}

QByteArray Application::askPasswordOnTerminal(const db::ConnectionUrl& url)
{
    return TerminalPrompt::readSecret(QStringLiteral("Lozinka baze za %1: ").arg(url.toString()));
}

bool Application::signIn(HostConsole& console, bool window)
{
    db::Connection& c = *console.connection();
    UserAccounts accounts(c);
    if (c.dialect().embedded()) {
        console.signIn(accounts.signInOsUser());
        return true;
    }
    if (window) {
        SignInDialog dialog(m_databaseText, [&accounts](const QString& name, const QByteArray& password) {
            return accounts.authenticate(name, password);
        });
        if (dialog.exec() != QDialog::Accepted || !dialog.account())
            return false;
        console.signIn(*dialog.account());
        return true;
    }
    console.signIn(commandUser(c));
    return true;
}

UserAccount Application::commandUser(db::Connection& c)
{
    UserAccounts accounts(c);
    if (c.dialect().embedded())
        return accounts.signInOsUser();
    QString name = qEnvironmentVariable("VINDRA_USER");
    if (name.isEmpty())
        name = TerminalPrompt::readLine(QStringLiteral("Korisnik: "));
    QByteArray password = qEnvironmentVariableIsSet("VINDRA_PASSWORD")
        ? qgetenv("VINDRA_PASSWORD")
        : TerminalPrompt::readSecret(QStringLiteral("Lozinka: "));
    const SecretGuard wipe(password);
    const auto account = accounts.authenticate(name, password);
    if (!account)
        throw db::Error(QStringLiteral("Pogrešno korisničko ime ili lozinka."));
    return *account;
}

int Application::runWindow()
{
    const bool screenshot = !m_cl.screenshot.isEmpty();
    KeychainSecretStore secrets;
    QSettings settings;
    WorkstationDatabase workstation(settings, secrets);
    DatabaseSetup::checkBeforeOpening(workstation.url(m_cl.databaseUrl));
    // Held until the window is gone: a restore waits for it.
    const auto inUse =
        BackupActions::holdForWindow(db::ConnectionUrl::parse(DatabaseSetup::resolve(workstation.url(m_cl.databaseUrl))));
    auto connection = screenshot ? workstation.open(m_cl.databaseUrl, &askPasswordInWindow)
                                 : ConnectionDialog::openAtStart(workstation, m_cl.databaseUrl, &askPasswordInWindow);
    if (!connection)
        return 1;
    m_databaseText = connection->url().toString();
    const db::ConnectionUrl url = connection->url();
    const host::ComPtr<HostConsole> console = host::makeInterfaced<HostConsole>(std::move(connection));
    if (!signIn(*console, !screenshot))
        return 1;

    int code = 0;
    {
        PluginLoader loader(pluginDirectory());
        loader.loadAll();
        loader.createSnapins(console.get());
        MainWindow window(loader.snapins(), m_databaseText, console->currentUser()->displayName());
        auto* registers = new RegistersMenu(window, *console);
        const QStringList problems = loader.errors();
        if (screenshot) {
            for (const QString& p : problems)
                m_err << p << '\n';
            window.resize(m_cl.size);
            window.show();
            window.activateSnapin(0);
            settle();
            QPixmap shot = window.grab();
            if (!m_cl.openNumber.isEmpty())
                drawDocumentOver(shot, loader.snapins(), m_cl.openNumber);
            if (!shot.save(m_cl.screenshot, "PNG"))
                throw db::Error(QStringLiteral("Snimak ne može da se upiše u %1.").arg(m_cl.screenshot));
            m_out << "Snimak prozora (" << shot.width() << "x" << shot.height() << ") upisan u " << m_cl.screenshot
                  << '\n';
        } else {
            BackupActions backups(url);
            backups.addTo(window.fileMenu(), &window);
            RegisterFileActions registerFiles(*console->connection());
            registerFiles.addTo(window.fileMenu(), &window);
            window.setSchemaVersion(db::Schema::version(*console->connection()));
            HelpKeyFilter f1;
            qApp->installEventFilter(&f1);
            QObject::connect(&window, &MainWindow::connectionSettingsRequested, &window,
                             [&] { changeConnection(workstation, window); });
            window.restoreLayout();
            window.show();
            backups.makeDailyBackup();
            window.activateSnapin(0);
            if (!problems.isEmpty())
                host::ShowMessage(problems.join(QLatin1Char('\n')), host::MessageKind::Warning, QMessageBox::Ok);
            registers->offerCompanyForm();
            code = QApplication::exec();
        }
        // The frames go back to their modules before the modules go.
        window.releaseSnapins();
        loader.unloadAll();
    }
    console->close();
    if (m_restart)
        restart();
    return code;
}

void Application::changeConnection(WorkstationDatabase& workstation, QWidget& window)
{
    ConnectionDialog dialog(workstation, {}, &window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString chosen = DatabaseSetup::resolve(dialog.chosen().url());
    if (db::ConnectionUrl::parse(chosen).toString() == m_databaseText)
        return;
    // The modules hold the open connection: the new one takes over at the next start.
    m_restart = host::ShowMessage(QStringLiteral("Veza je sačuvana i važi od sledećeg pokretanja programa.\n"
                                                 "Pokrenuti program ponovo sada?"),
                                  host::MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
    if (m_restart)
        window.close();
}

void Application::restart() const
{
    // --database held for this run only; the saved connection is the one to open.
    QStringList args;
    if (!m_cl.pluginDir.isEmpty())
        args << QStringLiteral("--plugins") << m_cl.pluginDir;
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), args))
        host::ShowError(QStringLiteral("Program ne može ponovo da se pokrene; pokrenite ga sami."));
}

std::unique_ptr<db::Connection> Application::openForCommand() const
{
    KeychainSecretStore secrets;
    QSettings settings;
    return WorkstationDatabase(settings, secrets).open(m_cl.databaseUrl, &askPasswordOnTerminal);
}

int Application::runInit()
{
    InitCommand command;
    if (!command.parse(m_cl.args, m_err))
        return 2;
    return command.run(m_cl.databaseUrl, &askPasswordOnTerminal, m_out, m_err);
}

int Application::runUser()
{
    UserCommand command;
    if (!command.parse(m_cl.args, m_err))
        return 2;
    const auto c = openForCommand();
    return command.run(*c, commandUser(*c), m_out, m_err);
}

int Application::runIoCommand()
{
    auto connection = openForCommand();
    const host::ComPtr<HostConsole> console = host::makeInterfaced<HostConsole>(std::move(connection));
    signIn(*console, false);
    const int code = IoCommand::run(*console->connection(), m_cl.command, m_cl.args, m_out, m_err);
    console->close();
    return code;
}

int Application::runModuleCommand()
{
    auto connection = openForCommand();
    const host::ComPtr<HostConsole> console = host::makeInterfaced<HostConsole>(std::move(connection));
    signIn(*console, false);

    int code = 2;
    {
        PluginLoader loader(pluginDirectory());
        loader.loadAll();
        for (const QString& p : loader.errors())
            m_err << p << '\n';
        loader.createSnapins(console.get());
        QStringList known;
        bool found = false;
        for (const auto& snapin : loader.snapins()) {
            const auto provider = snapin.query<host::ICommandProvider>();
            if (!provider)
                continue;
            const QStringList commands = provider->Commands();
            known << commands;
            if (!commands.contains(m_cl.command))
                continue;
            code = provider->RunCommand(m_cl.command, m_cl.args, m_out, m_err);
            found = true;
            break;
        }
        if (!found) {
            m_err << "Nepoznata komanda: " << m_cl.command << '\n' << CommandLine::usage();
            if (!known.isEmpty())
                m_err << "Komande učitanih modula: " << known.join(QStringLiteral(", ")) << '\n';
        }
        m_out.flush();
        m_err.flush();
        loader.unloadAll();
    }
    console->close();
    return code;
}

} // namespace console
