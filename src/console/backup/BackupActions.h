#pragma once

#include "console/backup/DatabaseInUse.h"
#include "db/Connection.h"

#include <QObject>
#include <memory>

class QMenu;
class QWidget;

namespace console {

// What the window does about backups: it holds the embedded database as in
// use for as long as it is open, makes the day's copy at its first start of
// the day, and offers "Rezervna kopija..." in its file menu.
class BackupActions : public QObject {
    Q_OBJECT
public:
    explicit BackupActions(db::ConnectionUrl url, QObject* parent = nullptr);

    // Marks the embedded database as open in a window, waiting a moment for a
    // restore that is running; null for a server. Raises db::Error when a
    // restore keeps it.
    static std::unique_ptr<DatabaseInUse> holdForWindow(const db::ConnectionUrl& url);

    // Inserts the action at the top of the menu.
    void addTo(QMenu* fileMenu, QWidget* window);
    // The day's copy, if not made yet; a failure is shown, and the window goes on.
    void makeDailyBackup();
    // The on-demand copy, with a message where it is.
    void makeBackupNow();

private:
    db::ConnectionUrl m_url;
    QWidget* m_window = nullptr;
};

} // namespace console
