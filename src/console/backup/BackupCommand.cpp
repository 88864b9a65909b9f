#include "console/backup/BackupCommand.h"

#include "console/DatabaseSetup.h"
#include "console/backup/DatabaseBackup.h"
#include "db/Error.h"

#include <QFileInfo>
#include <QTextStream>

namespace console {

bool BackupCommand::handles(const QString& command)
{
    return command == QLatin1String("backup") || command == QLatin1String("restore");
}

int BackupCommand::run(const QString& command, const QStringList& args, const QString& databaseUrl, QTextStream& out,
                       QTextStream& err)
{
    if (args.size() != 1 || args.front().startsWith(QLatin1Char('-'))) {
        err << "usage: vindra backup FILE [--database URL]\n"
               "       vindra restore FILE [--database sqlite:PUTANJA]\n";
        return 2;
    }
    const QString file = args.front();
    try {
        const db::ConnectionUrl url = db::ConnectionUrl::parse(DatabaseSetup::resolve(databaseUrl));
        if (!url.dialect().embedded()) {
            err << "Baza " << url.toString() << " je na serveru MariaDB: rezervne kopije pravi server, a ne ovaj program.\n"
                << "Administrator baze pravi kopiju ovako (lozinku traži sama naredba):\n  "
                << DatabaseBackup::dumpCommand(url) << '\n';
            return 1;
        }
        const QString database = QFileInfo(url.path).absoluteFilePath();
        if (command == QLatin1String("backup")) {
            const qint64 size = DatabaseBackup::copy(database, file);
            out << "Rezervna kopija baze " << database << " je upisana u " << QFileInfo(file).absoluteFilePath()
                << " i proverena: " << DatabaseBackup::sizeText(size) << ".\n";
            return 0;
        }
        QString kept;
        DatabaseBackup::restore(file, database, &kept);
        if (!kept.isEmpty())
            out << "Dosadašnja baza je sačuvana kao " << kept << ".\n";
        out << "Baza " << database << " je vraćena iz kopije " << QFileInfo(file).absoluteFilePath() << ".\n";
        return 0;
    } catch (const db::Error& e) {
        err << e.message() << '\n';
        return 1;
    }
}

} // namespace console
