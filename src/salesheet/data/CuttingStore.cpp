#include "data/CuttingStore.h"

#include "db/Connection.h"
#include "db/Error.h"
#include "resources/SalesheetResourceString.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>
#include <map>

namespace {

// Centimetres of an item to whole millimetres.
int millimetres(double centimetres)
{
    return int(std::lround(centimetres * 10.0));
}

} // namespace

cutting::Settings CuttingStore::settings(qint64 productId, bool* cutFromSheets) const
{
    cutting::Settings s;
    s.trim = 20;
    s.minOffcut = 300;
    QSqlQuery q = m_c.exec(QStringLiteral("SELECT edgetrim, kerf, minstrip, rotate, stages, minoffcut, timelimit "
                                          "FROM cuttingsettings WHERE productid = :id"),
        {{QStringLiteral("id"), productId}});
    const bool found = q.next();
    if (found) {
        s.trim = q.value(0).toInt();
        s.kerf = q.value(1).toInt();
        s.minStrip = q.value(2).toInt();
        s.allowRotation = q.value(3).toInt() != 0;
        s.stages = q.value(4).toInt();
        s.minOffcut = q.value(5).toInt();
        s.timeLimitSeconds = q.value(6).toDouble();
    }
    if (cutFromSheets)
        *cutFromSheets = found;
    return s;
}

void CuttingStore::saveSettings(qint64 productId, const cutting::Settings& s)
{
    if (s.stages != 2 && s.stages != 3)
        throw db::Error(QStringLiteral("Broj faza sečenja mora biti 2 ili 3."));
    if (s.trim < 0 || s.kerf < 0 || s.minStrip < 0 || s.minOffcut < 0 || !(s.timeLimitSeconds > 0))
        throw db::Error(QStringLiteral("Mere sečenja ne mogu biti negativne, a vreme mora biti veće od nule."));
    const db::Params p{{QStringLiteral("id"), productId}, {QStringLiteral("trim"), s.trim},
        {QStringLiteral("kerf"), s.kerf}, {QStringLiteral("minstrip"), s.minStrip},
        {QStringLiteral("rotate"), s.allowRotation ? 1 : 0}, {QStringLiteral("stages"), s.stages},
        {QStringLiteral("minoffcut"), s.minOffcut}, {QStringLiteral("timelimit"), s.timeLimitSeconds}};
    db::Connection::Transaction t(m_c);
    const int changed = m_c.execute(QStringLiteral("UPDATE cuttingsettings SET edgetrim = :trim, kerf = :kerf, "
                                                   "minstrip = :minstrip, rotate = :rotate, stages = :stages, "
                                                   "minoffcut = :minoffcut, timelimit = :timelimit "
                                                   "WHERE productid = :id"),
        p);
    const bool exists = changed > 0
        || !m_c.scalar(QStringLiteral("SELECT productid FROM cuttingsettings WHERE productid = :id"),
                   {{QStringLiteral("id"), productId}})
                .isNull();
    if (!exists)
        m_c.execute(QStringLiteral("INSERT INTO cuttingsettings (productid, edgetrim, kerf, minstrip, rotate, stages, "
                                   "minoffcut, timelimit) VALUES (:id, :trim, :kerf, :minstrip, :rotate, :stages, "
                                   ":minoffcut, :timelimit)"),
            p);
    t.commit();
}

void CuttingStore::removeSettings(qint64 productId)
{
    db::Connection::Transaction t(m_c);
    m_c.execute(QStringLiteral("DELETE FROM cuttingstock WHERE productid = :id"), {{QStringLiteral("id"), productId}});
    m_c.execute(QStringLiteral("DELETE FROM cuttingsettings WHERE productid = :id"),
        {{QStringLiteral("id"), productId}});
    t.commit();
}

QVector<CuttingStockRow> CuttingStore::stock(qint64 productId) const
{
    QVector<CuttingStockRow> rows;
    QSqlQuery q = m_c.exec(QStringLiteral("SELECT cuttingstockid, width, height, quantity, offcut, comment "
                                          "FROM cuttingstock WHERE productid = :id "
                                          "ORDER BY offcut DESC, width * height, cuttingstockid"),
        {{QStringLiteral("id"), productId}});
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(),
            q.value(3).isNull() ? -1 : q.value(3).toInt(), q.value(4).toInt() != 0, q.value(5).toString()});
    return rows;
}

qint64 CuttingStore::saveStock(qint64 productId, const CuttingStockRow& row)
{
    if (row.width <= 0 || row.height <= 0)
        throw db::Error(QStringLiteral("Tabla mora imati širinu i visinu veće od nule."));
    const db::Params p{{QStringLiteral("id"), row.id}, {QStringLiteral("product"), productId},
        {QStringLiteral("w"), row.width}, {QStringLiteral("h"), row.height},
        {QStringLiteral("q"), row.quantity < 0 ? QVariant() : QVariant(row.quantity)},
        {QStringLiteral("offcut"), row.offcut ? 1 : 0}, {QStringLiteral("comment"), row.comment}};
    if (row.id != 0) {
        m_c.execute(QStringLiteral("UPDATE cuttingstock SET width = :w, height = :h, quantity = :q, offcut = :offcut, "
                                   "comment = :comment WHERE cuttingstockid = :id AND productid = :product"),
            p);
        return row.id;
    }
    QSqlQuery q = m_c.exec(QStringLiteral("INSERT INTO cuttingstock (productid, width, height, quantity, offcut, "
                                          "comment) VALUES (:product, :w, :h, :q, :offcut, :comment)"),
        p);
    return q.lastInsertId().toLongLong();
}

void CuttingStore::removeStock(qint64 stockId)
{
    m_c.execute(QStringLiteral("DELETE FROM cuttingstock WHERE cuttingstockid = :id"), {{QStringLiteral("id"), stockId}});
}

void CuttingStore::saveProduct(qint64 productId, bool cutFromSheets, const cutting::Settings& s,
    const QVector<CuttingStockRow>& rows)
{
    db::Connection::Transaction t(m_c);
    if (!cutFromSheets) {
        removeSettings(productId);
        t.commit();
        return;
    }
    saveSettings(productId, s);
    QSet<qint64> kept;
    for (const CuttingStockRow& r : rows)
        kept.insert(saveStock(productId, r));
    for (const CuttingStockRow& r : stock(productId))
        if (!kept.contains(r.id))
            removeStock(r.id);
    t.commit();
}

QString CuttingStore::summary(qint64 productId) const
{
    bool cut = false;
    const cutting::Settings s = settings(productId, &cut);
    if (!cut)
        return {};
    QStringList sizes;
    int offcuts = 0;
    for (const CuttingStockRow& r : stock(productId)) {
        if (r.offcut) {
            offcuts += r.quantity < 0 ? 1 : r.quantity;
            continue;
        }
        sizes << QStringLiteral("%1 x %2 (%3)")
                     .arg(r.width)
                     .arg(r.height)
                     .arg(r.quantity < 0 ? QStringLiteral("neograničeno") : QString::number(r.quantity));
    }
    return QStringLiteral("Table: %1; ostataka: %2; rub %3 mm, %4 faze, %5")
        .arg(sizes.isEmpty() ? QStringLiteral("nema") : sizes.join(QStringLiteral(", ")))
        .arg(offcuts)
        .arg(s.trim)
        .arg(s.stages)
        .arg(s.allowRotation ? QStringLiteral("komadi se okreću") : QStringLiteral("bez okretanja"));
}

void CuttingStore::fillStock(CuttingOrderPart& part) const
{
    for (const CuttingStockRow& r : stock(part.productId)) {
        if (r.quantity == 0)
            continue;
        part.job.stock.push_back({r.width, r.height, r.quantity, r.offcut,
            (r.comment.isEmpty() ? QString() : r.comment).toStdString()});
        part.stockIds.push_back(r.id);
    }
}

std::vector<CuttingOrderPart> CuttingStore::sheetParts(const QStringList& sheetNumbers) const
{
    std::map<qint64, CuttingOrderPart> byProduct;
    for (const QString& number : sheetNumbers) {
        QSqlQuery q = m_c.exec(QStringLiteral("SELECT i.salesheetitemid, i.width, i.height, i.quantity, i.productid, "
                                              "p.name, pa.name FROM salesheetitem AS i "
                                              "JOIN salesheet AS s ON s.salesheetid = i.salesheetid "
                                              "LEFT JOIN partner AS pa ON pa.partnerid = s.partnerid "
                                              "JOIN cuttingsettings AS c ON c.productid = i.productid "
                                              "LEFT JOIN product AS p ON p.productid = i.productid "
                                              "WHERE s.docname = :docname ORDER BY i.salesheetitemid"),
            {{QStringLiteral("docname"), number}});
        // Positions count every item of the sheet, cut from sheets or not.
        QSqlQuery all = m_c.exec(QStringLiteral("SELECT i.salesheetitemid FROM salesheetitem AS i "
                                                "JOIN salesheet AS s ON s.salesheetid = i.salesheetid "
                                                "WHERE s.docname = :docname ORDER BY i.salesheetitemid"),
            {{QStringLiteral("docname"), number}});
        std::map<qint64, int> position;
        while (all.next())
            position[all.value(0).toLongLong()] = int(position.size()) + 1;
        while (q.next()) {
            const qint64 product = q.value(4).toLongLong();
            CuttingOrderPart& part = byProduct[product];
            part.productId = product;
            part.product = q.value(5).toString();
            const double quantity = q.value(3).toDouble();
            const int w = millimetres(q.value(1).toDouble());
            const int h = millimetres(q.value(2).toDouble());
            if (w <= 0 || h <= 0 || !(quantity > 0))
                continue;
            CuttingPieceSource source{number, q.value(6).toString(), position[q.value(0).toLongLong()],
                q.value(0).toLongLong()};
            cutting::Piece piece;
            piece.width = w;
            piece.height = h;
            // Half a pane is still a pane to cut.
            piece.quantity = int(std::ceil(quantity - 1e-9));
            piece.label = QStringLiteral("%1 poz. %2").arg(number).arg(source.position).toStdString();
            part.job.pieces.push_back(piece);
            part.sources.push_back(source);
        }
    }
    std::vector<CuttingOrderPart> parts;
    for (auto& [id, part] : byProduct) {
        part.job.settings = settings(id);
        fillStock(part);
        if (part.job.stock.empty())
            throw db::Error(QStringLiteral("Proizvod „%1“ nema table na zalihi.").arg(part.product));
        parts.push_back(std::move(part));
    }
    return parts;
}

std::vector<CuttingOrderPart> CuttingStore::errandParts(const QString& errandNumber) const
{
    const QVariant linked = m_c.scalar(QStringLiteral("SELECT s.docname FROM errand AS e "
                                                      "JOIN salesheeterrand AS se ON se.errandid = e.errandid "
                                                      "JOIN salesheet AS s ON s.salesheetid = se.salesheetid "
                                                      "WHERE e.number = :number AND e.errandtype = 'R' "
                                                      "ORDER BY e.errandid DESC"),
        {{QStringLiteral("number"), errandNumber}});
    if (!linked.isNull()) {
        std::vector<CuttingOrderPart> parts = sheetParts({linked.toString()});
        if (parts.empty())
            throw db::Error(
                QStringLiteral("Na radnom nalogu „%1“ nema proizvoda koji se seku iz tabli.").arg(errandNumber));
        return parts;
    }
    // A work order made before sheets were linked names its sheet only in
    // its comment, after the caption.
    const QVariant comment = m_c.scalar(QStringLiteral("SELECT comment FROM errand WHERE number = :number "
                                                       "AND errandtype = 'R' ORDER BY errandid DESC"),
        {{QStringLiteral("number"), errandNumber}});
    if (comment.isNull())
        throw db::Error(QStringLiteral("Radni nalog broj „%1“ ne postoji.").arg(errandNumber));
    const QString prefix = _SALESHEET_PRN_CAP + QLatin1Char(' ');
    const QString text = comment.toString();
    if (!text.startsWith(prefix))
        throw db::Error(QStringLiteral("Radni nalog broj „%1“ nije napravljen iz zaključnice.").arg(errandNumber));
    std::vector<CuttingOrderPart> parts = sheetParts({text.mid(prefix.size())});
    if (parts.empty())
        throw db::Error(QStringLiteral("Na radnom nalogu „%1“ nema proizvoda koji se seku iz tabli.").arg(errandNumber));
    return parts;
}

void CuttingStore::acceptPlan(const CuttingOrderPart& part, const cutting::Plan& plan)
{
    std::map<int, int> used;
    for (const cutting::SheetPlan& s : plan.sheets)
        ++used[s.stock];
    db::Connection::Transaction t(m_c);
    for (const auto& [stock, count] : used) {
        const qint64 id = part.stockIds.at(size_t(stock));
        const cutting::Stock& s = part.job.stock.at(size_t(stock));
        if (s.count < 0)
            continue;
        // The count is checked where it is taken, so that two workstations
        // accepting at once cannot take the same sheets twice.
        const int changed = m_c.execute(QStringLiteral("UPDATE cuttingstock SET quantity = quantity - :n "
                                                       "WHERE cuttingstockid = :id AND quantity >= :n"),
            {{QStringLiteral("n"), count}, {QStringLiteral("id"), id}});
        if (changed != 1)
            throw db::Error(QStringLiteral("Na zalihi više nema %1 tabli %2 x %3 mm koje plan troši.")
                                .arg(count).arg(s.width).arg(s.height));
    }
    m_c.execute(QStringLiteral("DELETE FROM cuttingstock WHERE productid = :id AND offcut = 1 AND quantity = 0"),
        {{QStringLiteral("id"), part.productId}});
    for (const cutting::SheetPlan& s : plan.sheets)
        for (const cutting::Rect& r : s.offcuts)
            m_c.execute(QStringLiteral("INSERT INTO cuttingstock (productid, width, height, quantity, offcut, comment) "
                                       "VALUES (:product, :w, :h, 1, 1, :comment)"),
                {{QStringLiteral("product"), part.productId}, {QStringLiteral("w"), r.width},
                    {QStringLiteral("h"), r.height}, {QStringLiteral("comment"), QStringLiteral("ostatak")}});
    t.commit();
}
