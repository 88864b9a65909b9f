#include "commands/NumberCommand.h"

#include "data/NumberFormat.h"
#include "data/SalesheetDMUnit.h"

#include <QTextStream>

namespace {

int usage(QTextStream& err)
{
    err << "usage: vindra number [--database URL] [--date YYYY-MM-DD] [--errand] [--format F]\n";
    return 2;
}

// Loads the options for the time of the command and lets them go on every exit.
struct OptionsScope {
    explicit OptionsScope(TSalesheetDM& dm) : dm(dm) { dm.LoadOptions(); }
    ~OptionsScope() { dm.UnLoadOptions(); }
    TSalesheetDM& dm;
};

} // namespace

int runNumberCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QDate date = QDate::currentDate();
    bool errand = false;
    QString format;
    bool formatGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--errand")) {
            errand = true;
        } else if (a == QLatin1String("--date") && i + 1 < args.size()) {
            date = QDate::fromString(args[++i], QStringLiteral("yyyy-MM-dd"));
            if (!date.isValid()) {
                err << "Neispravan datum: " << args[i] << " (očekuje se GGGG-MM-DD)\n";
                return 2;
            }
        } else if (a == QLatin1String("--format") && i + 1 < args.size()) {
            format = args[++i];
            formatGiven = true;
        } else {
            return usage(err);
        }
    }
    if (!SalesheetDM || !SalesheetDM->connected()) {
        err << "Nema veze sa bazom.\n";
        return 1;
    }
    OptionsScope options(*SalesheetDM);
    QString& used = errand ? SalesheetDM->ErrNumFormat : SalesheetDM->DocNumFormat;
    if (formatGiven)
        used = format;
    // A format without a counter position gives no number at all: say so
    // rather than print an empty one.
    if (CounterLetter(used).isNull()) {
        err << "Format broja „" << used << "“ nema mesto za redni broj: dodajte {g}, {m} ili {d} (na primer {g}{g}{g}/yy).\n";
        return 1;
    }
    out << (errand ? SalesheetDM->GetErrandNum(QStringLiteral("R"), date) : SalesheetDM->GetDocNum(date)) << '\n';
    return 0;
}
