#include "ui/CuttingCommand.h"

#include "cutting/Optimiser.h"
#include "data/CuttingCsv.h"
#include "data/CuttingJson.h"
#include "ui/CuttingPlanPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace {

int usage(QTextStream& err)
{
    err << "usage: vindra cut FILE.csv --sheet WxH [--trim MM] [--kerf MM] [--no-rotate] [--stages 2|3] [--time S]\n"
           "                 [--pdf OUT] [--json OUT] [--database URL]\n";
    err.flush();
    return 2;
}

int refuse(QTextStream& err, const QString& message)
{
    err << message << '\n';
    err.flush();
    return 1;
}

bool readWhole(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

struct Options {
    QString file;
    QString pdf;
    QString json;
    int sheetWidth = 0;
    int sheetHeight = 0;
    cutting::Settings settings;
};

// False for an option that is not one, or a value out of its range.
bool parse(const QStringList& args, Options& o)
{
    o.settings.minOffcut = 300;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        const auto value = [&]() { return args[++i]; };
        if (a == QLatin1String("--no-rotate")) {
            o.settings.allowRotation = false;
        } else if (a == QLatin1String("--sheet") && hasValue) {
            if (!ParseSheetSize(value(), o.sheetWidth, o.sheetHeight))
                return false;
        } else if (a == QLatin1String("--trim") && hasValue) {
            if (!readWhole(value(), 0, 1000, o.settings.trim))
                return false;
        } else if (a == QLatin1String("--kerf") && hasValue) {
            if (!readWhole(value(), 0, 100, o.settings.kerf))
                return false;
        } else if (a == QLatin1String("--stages") && hasValue) {
            if (!readWhole(value(), 2, 3, o.settings.stages))
                return false;
        } else if (a == QLatin1String("--time") && hasValue) {
            bool ok = false;
            o.settings.timeLimitSeconds = value().toDouble(&ok);
            if (!ok || !std::isfinite(o.settings.timeLimitSeconds) || o.settings.timeLimitSeconds <= 0
                || o.settings.timeLimitSeconds > 3600)
                return false;
        } else if (a == QLatin1String("--pdf") && hasValue) {
            o.pdf = value();
        } else if (a == QLatin1String("--json") && hasValue) {
            o.json = value();
        } else if (!a.startsWith(QLatin1Char('-')) && o.file.isNull()) {
            o.file = a;
        } else {
            return false;
        }
    }
    return !o.file.isEmpty() && o.sheetWidth > 0;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        error = QStringLiteral("Datoteka „%1“ ne može da se upiše: %2.").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace

int runCutCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Options o;
    if (!parse(args, o))
        return usage(err);

    QFile file(o.file);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(err, QStringLiteral("Datoteka „%1“ ne može da se pročita: %2.").arg(o.file, file.errorString()));
    CuttingPrintPart part;
    part.product = QFileInfo(o.file).completeBaseName();
    part.job.settings = o.settings;
    part.job.stock.push_back({o.sheetWidth, o.sheetHeight, -1, false, {}});
    try {
        part.job.pieces = ReadCuttingCsv(QString::fromUtf8(file.readAll()));
        if (part.job.pieces.empty())
            return refuse(err, QStringLiteral("U datoteci „%1“ nema komada.").arg(o.file));
        part.plan = cutting::optimise(part.job);
    } catch (const cutting::CuttingError& e) {
        return refuse(err, QString::fromStdString(e.what()));
    }

    QString error;
    if (!o.json.isEmpty() && !writeFile(o.json, CuttingPlanJson(part.job, part.plan), error))
        return refuse(err, error);
    if (!o.pdf.isEmpty()) {
        QPdfWriter pdf(o.pdf);
        pdf.setTitle(QStringLiteral("Plan sečenja"));
        pdf.setCreator(QStringLiteral("Vindra"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
            QPageLayout::Millimeter));
        PrintCuttingPlan(pdf, QStringLiteral("Plan sečenja"), {part});
        if (!QFileInfo(o.pdf).isFile())
            return refuse(err, QStringLiteral("Datoteka „%1“ ne može da se upiše.").arg(o.pdf));
    }

    const QLocale serbian(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    out << QStringLiteral("Tabli: %1, otpad: %2 %, vreme: %3 s\n")
               .arg(part.plan.sheets.size())
               .arg(serbian.toString(part.plan.wastePercent(), 'f', 1), serbian.toString(part.plan.seconds, 'f', 2));
    out.flush();
    return 0;
}
