#pragma once

#include <QString>

namespace console {

// Tells a restore that a window has the embedded database open. Every window
// holds a shared lock on a file beside the database for as long as it runs;
// a restore needs the exclusive one. The system lets go of a lock when its
// process ends, however it ends, so no lock is ever left behind.
class DatabaseInUse {
public:
    enum class Mode { Shared, Exclusive };
    // Tries to take the lock without waiting; see held().
    DatabaseInUse(const QString& databasePath, Mode mode);
    ~DatabaseInUse();
    DatabaseInUse(const DatabaseInUse&) = delete;
    DatabaseInUse& operator=(const DatabaseInUse&) = delete;

    bool held() const { return m_held; }
    // Why the lock file could not be opened (a folder that may not be
    // written, say); empty when it was, held or not.
    const QString& error() const { return m_error; }
    // Whether the lock could not be taken because the database's folder
    // is read-only, where no restore can replace the database either.
    bool folderReadOnly() const { return m_folderReadOnly; }
    static QString lockPath(const QString& databasePath);

private:
    int m_fd = -1;
    bool m_held = false;
    bool m_folderReadOnly = false;
    QString m_error;
};

} // namespace console
