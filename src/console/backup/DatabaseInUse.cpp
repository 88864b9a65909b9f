#include "console/backup/DatabaseInUse.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace console {

QString DatabaseInUse::lockPath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".inuse");
}

DatabaseInUse::DatabaseInUse(const QString& databasePath, Mode mode)
{
    m_fd = ::open(QFile::encodeName(lockPath(databasePath)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        const int code = errno;
        m_error = QString::fromLocal8Bit(std::strerror(code));
        m_folderReadOnly = code == EROFS || code == EACCES;
        return;
    }
    m_held = ::flock(m_fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
}

DatabaseInUse::~DatabaseInUse()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace console
