#include "commands/CuttingCommand.h"

#include "commands/CommandMessages.h"
#include "cutting/Optimiser.h"
#include "data/CuttingCsv.h"
#include "data/CuttingJson.h"
#include "data/CuttingStore.h"
#include "data/SalesheetDMUnit.h"
#include "data/DMConnection.h"
#include "ui/CuttingPlanPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>
#include <optional>

namespace {

int usage(QTextStream& err)
{
    err << "usage: vindra cut FILE.csv --sheet WxH [--trim MM] [--kerf MM] [--no-rotate] [--stages 2|3] [--time S]\n"
           "                 [--pdf OUT] [--json OUT] [--database URL]\n"
           "       vindra cut --errand NUMBER [--sheet WxH] [the same options] [--database URL]\n";
    err.flush();
    return 2;
}

bool readWhole(const QString& text, int low, int high, std::optional<int>& value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    value = v;
    return true;
}

// What the command line sets; for a work order the rest comes from each
// product's own settings and stock.
struct Options {
    QString file;
    QString errand;
    QString pdf;
    QString json;
    int sheetWidth = 0;
    int sheetHeight = 0;
    std::optional<int> trim, kerf, stages;
    std::optional<double> time;
    bool noRotate = false;

    void apply(cutting::Settings& s) const
    {
        if (trim)
            s.trim = *trim;
        if (kerf)
            s.kerf = *kerf;
        if (stages)
            s.stages = *stages;
        if (time)
            s.timeLimitSeconds = *time;
        if (noRotate)
            s.allowRotation = false;
    }
};

// False for an option that is not one, or a value out of its range.
bool parse(const QStringList& args, Options& o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        const auto value = [&]() { return args[++i]; };
        if (a == QLatin1String("--no-rotate")) {
            o.noRotate = true;
        } else if (a == QLatin1String("--sheet") && hasValue) {
            if (!ParseSheetSize(value(), o.sheetWidth, o.sheetHeight))
                return false;
        } else if (a == QLatin1String("--trim") && hasValue) {
            if (!readWhole(value(), 0, 1000, o.trim))
                return false;
        } else if (a == QLatin1String("--kerf") && hasValue) {
            if (!readWhole(value(), 0, 100, o.kerf))
                return false;
        } else if (a == QLatin1String("--stages") && hasValue) {
            if (!readWhole(value(), 2, 3, o.stages))
                return false;
        } else if (a == QLatin1String("--time") && hasValue) {
            bool ok = false;
            const double t = value().toDouble(&ok);
            if (!ok || !std::isfinite(t) || t <= 0 || t > 3600)
                return false;
            o.time = t;
        } else if (a == QLatin1String("--pdf") && hasValue) {
            o.pdf = value();
        } else if (a == QLatin1String("--json") && hasValue) {
            o.json = value();
        } else if (a == QLatin1String("--errand") && hasValue) {
            o.errand = value();
        } else if (!a.startsWith(QLatin1Char('-')) && o.file.isNull()) {
            o.file = a;
        } else {
            return false;
        }
    }
    // A file needs the sheet size; a work order has its products' stock.
    if (o.errand.isEmpty() == o.file.isEmpty())
        return false;
    return !o.file.isEmpty() ? o.sheetWidth > 0 : true;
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

std::vector<CuttingOrderPart> partsOfFile(const Options& o)
{
    QFile file(o.file);
    if (!file.open(QIODevice::ReadOnly))
        throw cutting::CuttingError(
            QStringLiteral("Datoteka „%1“ ne može da se pročita: %2.").arg(o.file, file.errorString()).toStdString());
    CuttingOrderPart part;
    part.product = QFileInfo(o.file).completeBaseName();
    part.job.settings.minOffcut = 300;
    part.job.pieces = ReadCuttingCsv(QString::fromUtf8(file.readAll()));
    if (part.job.pieces.empty())
        throw cutting::CuttingError(QStringLiteral("U datoteci „%1“ nema komada.").arg(o.file).toStdString());
    return {part};
}

} // namespace

int runCutCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Options o;
    if (!parse(args, o))
        return usage(err);

    std::vector<CuttingOrderPart> parts;
    std::vector<CuttingPrintPart> printed;
    try {
        parts = o.errand.isEmpty() ? partsOfFile(o) : CuttingStore(DMConnection(*SalesheetDM)).errandParts(o.errand);
        for (CuttingOrderPart& part : parts) {
            o.apply(part.job.settings);
            if (o.sheetWidth > 0) {
                part.job.stock = {{o.sheetWidth, o.sheetHeight, -1, false, {}}};
                part.stockIds = {0};
            }
            printed.push_back({part.product, part.job, cutting::optimise(part.job)});
        }
    } catch (const cutting::CuttingError& e) {
        return refuse(err, QString::fromStdString(e.what()));
    } catch (const db::Error& e) {
        return refuse(err, e.message());
    }

    QString error;
    if (!o.json.isEmpty()) {
        QJsonObject root;
        if (o.errand.isEmpty()) {
            root = CuttingPlanJsonObject(printed[0].job, printed[0].plan);
        } else {
            QJsonArray plans;
            for (size_t i = 0; i < parts.size(); ++i) {
                QJsonObject plan = CuttingPlanJsonObject(printed[i].job, printed[i].plan, &parts[i].sources);
                plan[QStringLiteral("product")] = parts[i].product;
                plan[QStringLiteral("productId")] = double(parts[i].productId);
                plans.append(plan);
            }
            root = {{QStringLiteral("workOrder"), o.errand}, {QStringLiteral("plans"), plans}};
        }
        if (!writeFile(o.json, QJsonDocument(root).toJson(QJsonDocument::Indented), error))
            return refuse(err, error);
    }
    if (!o.pdf.isEmpty()) {
        QPdfWriter pdf(o.pdf);
        pdf.setTitle(QStringLiteral("Plan sečenja"));
        pdf.setCreator(QStringLiteral("Vindra"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
            QPageLayout::Millimeter));
        const QString title = o.errand.isEmpty() ? QStringLiteral("Plan sečenja")
                                                 : QStringLiteral("Plan sečenja – radni nalog %1").arg(o.errand);
        PrintCuttingPlan(pdf, title, printed);
        if (!QFileInfo(o.pdf).isFile())
            return refuse(err, QStringLiteral("Datoteka „%1“ ne može da se upiše.").arg(o.pdf));
    }

    const QLocale serbian(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    for (const CuttingPrintPart& part : printed)
        out << (o.errand.isEmpty() ? QString() : part.product + QStringLiteral(": "))
            << QStringLiteral("Tabli: %1, otpad: %2 %, vreme: %3 s\n")
                   .arg(part.plan.sheets.size())
                   .arg(serbian.toString(part.plan.wastePercent(), 'f', 1), serbian.toString(part.plan.seconds, 'f', 2));
    out.flush();
    return 0;
}
