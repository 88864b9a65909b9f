#include "console/backup/BackupActions.h"

#include "console/backup/DailyBackup.h"
#include "console/backup/DatabaseBackup.h"
#include "db/Error.h"
#include "host/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QThread>

namespace console {

BackupActions::BackupActions(db::ConnectionUrl url, QObject* parent) : QObject(parent), m_url(std::move(url)) {}

std::unique_ptr<DatabaseInUse> BackupActions::holdForWindow(const db::ConnectionUrl& url)
{
    if (!url.dialect().embedded())
        return nullptr;
    const QString path = QFileInfo(url.path).absoluteFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto lock = std::make_unique<DatabaseInUse>(path, DatabaseInUse::Mode::Shared);
        if (lock->held())
            return lock;
        // Nothing can restore over a database in a folder that may not be
        // written, so the window reads it without a lock.
        if (lock->folderReadOnly())
            return nullptr;
        if (!lock->error().isEmpty())
            throw db::Error(QStringLiteral("Datoteka %1 ne može da se otvori: %2.").arg(DatabaseInUse::lockPath(path), lock->error()));
        QThread::msleep(100);
    }
    throw db::Error(QStringLiteral("Baza %1 se upravo vraća iz rezervne kopije. Pokušajte ponovo za koji trenutak.").arg(path));
}

void BackupActions::addTo(QMenu* fileMenu, QWidget* window)
{
    m_window = window;
    auto* action = new QAction(QStringLiteral("&Rezervna kopija..."), fileMenu);
    action->setObjectName(QStringLiteral("backupAction"));
    action->setStatusTip(QStringLiteral("Pravi proverenu kopiju baze u fascikli rezervnih kopija."));
    connect(action, &QAction::triggered, this, &BackupActions::makeBackupNow);
    const QList<QAction*> existing = fileMenu->actions();
    fileMenu->insertAction(existing.isEmpty() ? nullptr : existing.front(), action);
    if (!existing.isEmpty())
        fileMenu->insertSeparator(existing.front());
}

void BackupActions::makeDailyBackup()
{
    if (!m_url.dialect().embedded())
        return;
    try {
        DailyBackup::makeDaily(QFileInfo(m_url.path).absoluteFilePath());
    } catch (const db::Error& e) {
        host::ShowMessage(QStringLiteral("Dnevna rezervna kopija baze nije napravljena:\n%1").arg(e.message()), host::MessageKind::Warning, QMessageBox::Ok);
    }
}

void BackupActions::makeBackupNow()
{
    if (!m_url.dialect().embedded()) {
        host::ShowInfo(QStringLiteral("Baza je na serveru MariaDB: rezervne kopije pravi server, a ne ovaj program.\n\n"
                                      "Administrator baze pravi kopiju ovako (lozinku traži sama naredba):\n%1")
                           .arg(DatabaseBackup::dumpCommand(m_url)));
        return;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString path = DailyBackup::makeNow(QFileInfo(m_url.path).absoluteFilePath());
        QApplication::restoreOverrideCursor();
        host::ShowInfo(QStringLiteral("Rezervna kopija je napravljena i proverena:\n%1\n\nVeličina: %2")
                           .arg(QDir::toNativeSeparators(path), DatabaseBackup::sizeText(QFileInfo(path).size())));
    } catch (const db::Error& e) {
        QApplication::restoreOverrideCursor();
        host::ShowError(QStringLiteral("Rezervna kopija nije napravljena:\n%1").arg(e.message()));
    }
}

} // namespace console
