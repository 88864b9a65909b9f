#include "data/CuttingJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace {

QJsonObject rectJson(const cutting::Rect& r)
{
    return {{QStringLiteral("x"), r.x}, {QStringLiteral("y"), r.y}, {QStringLiteral("width"), r.width},
        {QStringLiteral("height"), r.height}};
}

} // namespace

QByteArray CuttingPlanJson(const cutting::Job& job, const cutting::Plan& plan)
{
    return QJsonDocument(CuttingPlanJsonObject(job, plan)).toJson(QJsonDocument::Indented);
}

QJsonObject CuttingPlanJsonObject(const cutting::Job& job, const cutting::Plan& plan,
    const std::vector<CuttingPieceSource>* sources)
{
    QJsonArray sheets;
    for (const cutting::SheetPlan& s : plan.sheets) {
        QJsonArray placements;
        for (const cutting::Placement& p : s.placements) {
            QJsonObject o = rectJson(p.rect);
            o[QStringLiteral("piece")] = p.piece;
            o[QStringLiteral("copy")] = p.copy + 1;
            o[QStringLiteral("label")] = QString::fromStdString(job.pieces[size_t(p.piece)].label);
            o[QStringLiteral("rotated")] = p.rotated;
            if (sources && size_t(p.piece) < sources->size()) {
                const CuttingPieceSource& src = (*sources)[size_t(p.piece)];
                o[QStringLiteral("sheet")] = src.sheet;
                o[QStringLiteral("item")] = src.position;
                o[QStringLiteral("itemId")] = double(src.itemId);
            }
            placements.append(o);
        }
        QJsonArray cuts;
        for (const cutting::Cut& c : s.cuts)
            cuts.append(QJsonObject{{QStringLiteral("stage"), c.stage},
                {QStringLiteral("direction"), c.vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal")},
                {QStringLiteral("position"), c.position}, {QStringLiteral("from"), c.from},
                {QStringLiteral("to"), c.to}});
        QJsonArray offcuts;
        for (const cutting::Rect& r : s.offcuts)
            offcuts.append(rectJson(r));
        const cutting::Stock& stock = job.stock[size_t(s.stock)];
        sheets.append(QJsonObject{{QStringLiteral("width"), s.width}, {QStringLiteral("height"), s.height},
            {QStringLiteral("stock"), QString::fromStdString(stock.label)}, {QStringLiteral("offcut"), s.offcut},
            {QStringLiteral("usable"), rectJson(s.usable)}, {QStringLiteral("placements"), placements},
            {QStringLiteral("cuts"), cuts}, {QStringLiteral("offcuts"), offcuts},
            {QStringLiteral("wasteArea"), double(s.wasteArea)}});
    }
    return QJsonObject{{QStringLiteral("sheetsUsed"), int(plan.sheets.size())},
        {QStringLiteral("wastePercent"), plan.wastePercent()}, {QStringLiteral("seconds"), plan.seconds},
        {QStringLiteral("kerf"), job.settings.kerf}, {QStringLiteral("trim"), job.settings.trim},
        {QStringLiteral("stages"), job.settings.stages}, {QStringLiteral("sheets"), sheets}};
}
