#include "console/backup/DatabaseBackup.h"

#include "console/backup/DatabaseInUse.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <sqlite3.h>
#include <cstdio>
#include <memory>

namespace console {

namespace {

// One raw SQLite handle, closed however the work ends.
class Handle {
public:
    Handle(const QString& path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open still leaves a handle to close, and no destructor runs.
            sqlite3_close(m_db);
            throw db::Error(QStringLiteral("Baza %1 ne može da se otvori: %2").arg(path, QString::fromUtf8(sqlite3_errstr(rc))));
        }
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Handle() { sqlite3_close(m_db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3* get() const { return m_db; }

    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    // The first column of the first row; raises when the statement fails.
    QString scalar(const char* sql) const
    {
        sqlite3_stmt* prepared = nullptr;
        const int prc = sqlite3_prepare_v2(m_db, sql, -1, &prepared, nullptr);
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(prepared, sqlite3_finalize);
        if (prc != SQLITE_OK)
            throw db::Error(error());
        QString out;
        const int rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW && sqlite3_column_type(st.get(), 0) != SQLITE_NULL)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw db::Error(error());
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

// Copies every page of from into to in one step: one read transaction on the
// source, which in WAL mode lets others write meanwhile and gives a copy of
// one moment. A lock held by a writer is waited for.
void transfer(const Handle& from, const Handle& to, const QString& what)
{
    sqlite3_backup* b = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!b)
        throw db::Error(QStringLiteral("%1: %2").arg(what, to.error()));
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 100; ++attempt) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        QThread::msleep(50);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw db::Error(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errstr(rc))));
}

void checkIntegrity(const Handle& h, const QString& path)
{
    QString result;
    try {
        result = h.scalar("PRAGMA integrity_check");
    } catch (const db::Error& e) {
        throw db::Error(QStringLiteral("Datoteka %1 nije ispravna baza: %2").arg(path, e.message()));
    }
    if (result != QLatin1String("ok"))
        throw db::Error(QStringLiteral("Provera datoteke %1 nije prošla: %2").arg(path, result));
}

void removeFile(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw db::Error(QStringLiteral("Datoteka %1 ne može da se ukloni.").arg(path));
}

QString shellWord(const QString& word)
{
    static const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.,/:=@%+");
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return plain.contains(c); }))
        return word;
    return QLatin1Char('\'') + QString(word).replace(QLatin1String("'"), QLatin1String("'\\''")) + QLatin1Char('\'');
}

} // namespace

qint64 DatabaseBackup::copy(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        throw db::Error(QStringLiteral("Baza %1 ne postoji.").arg(source));
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        throw db::Error(QStringLiteral("Kopija ne može da se upiše preko same baze."));
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw db::Error(QStringLiteral("Fascikla %1 ne može da se napravi.").arg(folder));
    // The copy takes its name only once it is whole and checked: an older
    // copy of that name is never replaced by a broken one.
    const QString part = target + QStringLiteral(".part");
    removeFile(part);
    try {
        {
            const Handle from(source, SQLITE_OPEN_READWRITE);
            const Handle to(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            transfer(from, to, QStringLiteral("Kopiranje baze nije uspelo"));
            // One file that stands on its own, without a write-ahead log beside it.
            to.scalar("PRAGMA journal_mode = DELETE");
            checkIntegrity(to, target);
        }
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
            throw db::Error(QStringLiteral("Kopija ne može da dobije ime %1.").arg(target));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    return QFileInfo(target).size();
}

void DatabaseBackup::verify(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw db::Error(QStringLiteral("Datoteka %1 ne postoji.").arg(path));
    const Handle h(path, SQLITE_OPEN_READONLY);
    checkIntegrity(h, path);
    QString version;
    try {
        version = h.scalar("SELECT MAX(version) FROM schema_version");
        h.scalar("SELECT COUNT(*) FROM salesheet");
    } catch (const db::Error&) {
        throw db::Error(QStringLiteral("Datoteka %1 nije baza ovog programa.").arg(path));
    }
    if (version.toInt() > db::Schema::latestVersion())
        throw db::Error(QStringLiteral("Kopija %1 je iz novije verzije programa (šema %2, ovaj program zna do %3).")
                            .arg(path, version)
                            .arg(db::Schema::latestVersion()));
}

void DatabaseBackup::restore(const QString& backup, const QString& database, QString* keptCopy)
{
    verify(backup);
    if (QFileInfo(backup).canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        throw db::Error(QStringLiteral("Kopija i baza su ista datoteka."));
    const DatabaseInUse lock(database, DatabaseInUse::Mode::Exclusive);
    if (!lock.error().isEmpty())
        throw db::Error(QStringLiteral("Baza %1 ne može da se vrati: datoteka %2 ne može da se otvori (%3).")
                            .arg(database, DatabaseInUse::lockPath(database), lock.error()));
    if (!lock.held())
        throw db::Error(QStringLiteral("Baza %1 je otvorena u prozoru programa. Zatvorite prozor, pa ponovite vraćanje.").arg(database));
    QString kept;
    if (QFileInfo(database).isFile()) {
        const QFileInfo info(database);
        kept = info.dir().filePath(QStringLiteral("%1-pre-vracanja-%2.%3")
                                       .arg(info.completeBaseName(),
                                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")),
                                            info.suffix().isEmpty() ? QStringLiteral("db") : info.suffix()));
        copy(database, kept);
    }
    {
        // Written page by page into the database itself, under its lock, so a
        // command that has it open meanwhile sees either the old or the new.
        const Handle from(backup, SQLITE_OPEN_READONLY);
        const Handle to(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        transfer(from, to, QStringLiteral("Vraćanje kopije nije uspelo"));
        to.scalar("PRAGMA journal_mode = WAL");
        checkIntegrity(to, database);
    }
    if (keptCopy)
        *keptCopy = kept;
}

QString DatabaseBackup::dumpCommand(const db::ConnectionUrl& url)
{
    QStringList words{QStringLiteral("mariadb-dump"), QStringLiteral("--single-transaction"), QStringLiteral("--routines"),
                      QStringLiteral("--triggers"), QStringLiteral("--default-character-set=utf8mb4")};
    if (!url.socket.isEmpty())
        words << QStringLiteral("--socket=") + shellWord(url.socket);
    else {
        words << QStringLiteral("-h") << shellWord(url.host);
        if (url.port)
            words << QStringLiteral("-P") << QString::number(url.port);
    }
    if (!url.user.isEmpty())
        words << QStringLiteral("-u") << shellWord(url.user);
    // -p asks for the password: it is never written on a command line.
    words << QStringLiteral("-p") << shellWord(url.database) << QStringLiteral(">")
          << shellWord(QStringLiteral("%1-%2.sql").arg(url.database, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    return words.join(QLatin1Char(' '));
}

QString DatabaseBackup::sizeText(qint64 bytes)
{
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    const QString whole = sr.toString(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB (%2 bajtova)").arg(sr.toString(double(bytes) / 1024, 'f', 1), whole);
    return QStringLiteral("%1 MB (%2 bajtova)").arg(sr.toString(double(bytes) / (1024 * 1024), 'f', 1), whole);
}

} // namespace console
