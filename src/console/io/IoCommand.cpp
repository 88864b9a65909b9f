#include "console/io/IoCommand.h"

#include "console/io/RegisterExport.h"
#include "console/io/RegisterImport.h"
#include "host/CsvText.h"
#include "db/Error.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace console {

namespace {

int usageError(QTextStream& err)
{
    err << IoCommand::usage();
    return 2;
}

int runImport(db::Connection& c, const RegisterTable& table, const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString path;
    bool checkOnly = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--check"))
            checkOnly = true;
        else if (path.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            path = args[i];
        else
            return usageError(err);
    }
    if (path.isEmpty())
        return usageError(err);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "Datoteka " << path << " ne može da se pročita: " << file.errorString() << '\n';
        return 1;
    }
    const QByteArray bytes = file.readAll();
    RegisterImport import(c, table);
    if (checkOnly) {
        import.check(bytes);
    } else {
        try {
            import.apply(bytes);
        } catch (const db::Error&) {
            if (import.ok())
                throw;
        }
    }
    if (!import.ok()) {
        err << "Uvoz iz " << path << " je odbijen, ništa nije upisano:\n" << import.problemsText() << '\n';
        return 1;
    }
    out << import.summary(!checkOnly) << '\n';
    return 0;
}

int runExport(db::Connection& c, const RegisterTable& table, const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString path;
    QChar delimiter = u';';
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--delimiter") && i + 1 < args.size()) {
            const QString d = args[++i];
            if (d != QLatin1String(",") && d != QLatin1String(";"))
                return usageError(err);
            delimiter = d[0];
        } else if (path.isEmpty() && (!args[i].startsWith(QLatin1Char('-')) || args[i] == QLatin1String("-"))) {
            path = args[i];
        } else {
            return usageError(err);
        }
    }
    if (path.isEmpty())
        return usageError(err);
    const QVector<QStringList> records = RegisterExport::records(c, table, delimiter);
    const QByteArray bytes = host::csv::encodeFile(records, delimiter);
    if (path == QLatin1String("-")) {
        out << QString::fromUtf8(bytes.mid(3));
        return 0;
    }
    // The file appears whole or not at all.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        err << "Datoteka " << path << " ne može da se upiše: " << file.errorString() << '\n';
        return 1;
    }
    out << "Izvezeno: " << records.size() - 1 << " zapisa u " << path << '\n';
    return 0;
}

} // namespace

bool IoCommand::handles(const QString& command, const QStringList& args)
{
    if (command == QLatin1String("import"))
        return true;
    return command == QLatin1String("export") && (args.isEmpty() || RegisterTable::find(args.front()));
}

int IoCommand::run(db::Connection& c, const QString& command, const QStringList& args, QTextStream& out, QTextStream& err)
{
    const RegisterTable* table = args.isEmpty() ? nullptr : RegisterTable::find(args.front());
    if (!table)
        return usageError(err);
    try {
        return command == QLatin1String("import") ? runImport(c, *table, args, out, err) : runExport(c, *table, args, out, err);
    } catch (const db::Error& e) {
        err << e.message() << '\n';
        return 1;
    }
}

QString IoCommand::usage()
{
    return QStringLiteral("usage: vindra import partners|products FILE.csv [--check] [--database URL]\n"
                          "       vindra export partners|products FILE.csv [--delimiter ,] [--database URL]\n"
                          "       vindra export sheets FILE.csv [uslovi pretrage kao kod vindra sheets] [--database URL]\n");
}

} // namespace console
