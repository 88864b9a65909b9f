#include "console/backup/DailyBackup.h"

#include "console/backup/DatabaseBackup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace console {

namespace {

QString baseName(const QString& databasePath)
{
    return QFileInfo(databasePath).completeBaseName();
}

QString dailyName(const QString& databasePath, const QDate& day)
{
    return QStringLiteral("%1-%2.db").arg(baseName(databasePath), day.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace

QString DailyBackup::folder(const QString& databasePath)
{
    return QFileInfo(databasePath).dir().filePath(QStringLiteral("backups"));
}

QString DailyBackup::makeDaily(const QString& databasePath, const QDate& today)
{
    const QString path = QDir(folder(databasePath)).filePath(dailyName(databasePath, today));
    if (QFileInfo::exists(path))
        return QString();
    DatabaseBackup::copy(databasePath, path);
    prune(databasePath);
    return path;
}

QString DailyBackup::makeNow(const QString& databasePath)
{
    const QString path = QDir(folder(databasePath))
                             .filePath(QStringLiteral("%1-%2.db").arg(baseName(databasePath),
                                                                      QDateTime::currentDateTime().toString(
                                                                          QStringLiteral("yyyy-MM-dd-HHmmss"))));
    DatabaseBackup::copy(databasePath, path);
    return path;
}

void DailyBackup::prune(const QString& databasePath)
{
    const QRegularExpression daily(QStringLiteral("^%1-\\d{4}-\\d{2}-\\d{2}\\.db$").arg(QRegularExpression::escape(baseName(databasePath))));
    QStringList copies;
    const QDir dir(folder(databasePath));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        if (daily.match(name).hasMatch())
            copies << name;
    // Named by their date, so the order of the names is the order of the days.
    while (copies.size() > kept)
        QFile::remove(dir.filePath(copies.takeFirst()));
}

} // namespace console
