#include "commands/SheetView.h"

#include "data/SalesheetDMUnit.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace {

// An amount as the form shows it with "0.00".
QJsonValue cents(double v)
{
    if (std::isnan(v))
        return QJsonValue(QJsonValue::Null);
    const double rounded = QString::number(v, 'f', 2).toDouble();
    return rounded == 0 ? 0.0 : rounded;
}

QJsonValue numberOrNull(const db::Field& f)
{
    return f.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(f.asDouble());
}

QJsonValue textOrNull(const db::Field& f)
{
    return f.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(f.asString());
}

QJsonValue idOrNull(const db::Field& f)
{
    return f.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(f.value().toLongLong());
}

QString amountText(const QJsonValue& v)
{
    return v.isNull() ? QStringLiteral("–") : QString::number(v.toDouble(), 'f', 2);
}

QString measureText(const QJsonValue& v)
{
    return v.isNull() ? QStringLiteral("–") : QString::number(v.toDouble(), 'g', 10);
}

QJsonArray subitemsOf(TSalesheetDM& dm, qint64 itemId)
{
    QJsonArray list;
    QSqlQuery q = dm.connection()->exec(QStringLiteral("SELECT ss.salesheetsubitemid, ss.productid, CONCAT(p.name, '') AS name, "
                                                       "ss.quantity, ss.formulaid FROM salesheetsubitem AS ss "
                                                       "LEFT JOIN product AS p ON p.productid = ss.productid "
                                                       "WHERE ss.parentid = :item ORDER BY ss.salesheetsubitemid"),
                                        {{QStringLiteral("item"), itemId}});
    while (q.next()) {
        const auto orNull = [](const QVariant& v, QJsonValue value) { return v.isNull() ? QJsonValue(QJsonValue::Null) : value; };
        list.append(QJsonObject{
            {QStringLiteral("id"), q.value(0).toLongLong()},
            {QStringLiteral("productId"), orNull(q.value(1), q.value(1).toLongLong())},
            {QStringLiteral("product"), orNull(q.value(2), q.value(2).toString())},
            {QStringLiteral("quantity"), orNull(q.value(3), q.value(3).toDouble())},
            {QStringLiteral("materialId"), orNull(q.value(4), q.value(4).toLongLong())},
        });
    }
    return list;
}

} // namespace

QJsonObject SheetView::json() const
{
    TSalesheetDM& d = m_dm;
    QString statusText;
    d.SalesheetZQstatusGetText(*d.SalesheetZQstatus, statusText, true);
    QJsonObject sheet{
        {QStringLiteral("id"), idOrNull(*d.SalesheetZQsalesheetid)},
        {QStringLiteral("number"), textOrNull(*d.SalesheetZQdocname)},
        {QStringLiteral("date"), d.SalesheetZQdocumentdate->isNull()
                                     ? QJsonValue(QJsonValue::Null)
                                     : QJsonValue(d.SalesheetZQdocumentdate->asDate().toString(QStringLiteral("yyyy-MM-dd")))},
        {QStringLiteral("status"), textOrNull(*d.SalesheetZQstatus)},
        {QStringLiteral("statusText"), statusText},
        {QStringLiteral("partnerId"), idOrNull(*d.SalesheetZQpartnerid)},
        {QStringLiteral("partner"), textOrNull(*d.SalesheetZQpartnername)},
        {QStringLiteral("issuedBy"), textOrNull(*d.SalesheetZQresponsibleperson)},
        {QStringLiteral("takenOverBy"), textOrNull(*d.SalesheetZQclosedbyperson)},
        {QStringLiteral("advance"), d.SalesheetZQadvpayment->isNull() ? QJsonValue(QJsonValue::Null)
                                                                       : cents(d.SalesheetZQadvpayment->asDouble())},
        {QStringLiteral("comment"), textOrNull(*d.SalesheetZQcomment)},
    };

    QJsonArray items;
    db::Query& rows = *d.SalesheetItemZQ;
    const db::ControlsDisabled unseen(rows);
    const int current = rows.recNo();
    for (rows.first(); !rows.eof(); rows.next()) {
        const qint64 id = d.SalesheetItemZQsalesheetitemid->value().toLongLong();
        items.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("productId"), idOrNull(*d.SalesheetItemZQproductid)},
            {QStringLiteral("product"), textOrNull(*d.SalesheetItemZQproductname)},
            {QStringLiteral("width"), numberOrNull(*d.SalesheetItemZQwidth)},
            {QStringLiteral("height"), numberOrNull(*d.SalesheetItemZQheight)},
            {QStringLiteral("quantity"), numberOrNull(*d.SalesheetItemZQquantity)},
            {QStringLiteral("area"), cents(d.SalesheetItemZQarea->asDouble())},
            {QStringLiteral("price"), cents(d.SalesheetItemZQprice->asDouble())},
            {QStringLiteral("tax"), numberOrNull(*d.SalesheetItemZQtax)},
            {QStringLiteral("taxedPrice"), cents(d.SalesheetItemZQtaxedprice->asDouble())},
            {QStringLiteral("amount"), cents(d.SalesheetItemZQprice2->asDouble())},
            {QStringLiteral("color"), textOrNull(*d.SalesheetItemZQcolor)},
            {QStringLiteral("note"), textOrNull(*d.SalesheetItemZQdescription)},
            {QStringLiteral("subitems"), subitemsOf(d, id)},
        });
    }
    if (current >= 0)
        rows.setRecNo(current);
    sheet.insert(QStringLiteral("items"), items);
    sheet.insert(QStringLiteral("totals"), QJsonObject{
                                               {QStringLiteral("withoutTax"), cents(d.TotalAmount)},
                                               {QStringLiteral("withTax"), cents(d.TotalWithTax)},
                                               {QStringLiteral("amountDue"), cents(d.AmountDue)},
                                           });
    return sheet;
}

QString SheetView::text() const
{
    const QJsonObject s = json();
    const auto str = [](const QJsonValue& v) { return v.isNull() ? QString() : v.toString(); };
    QStringList lines;
    lines << QStringLiteral("Zaključnica %1").arg(str(s[QStringLiteral("number")]));
    lines << QStringLiteral("Datum: %1").arg(str(s[QStringLiteral("date")]));
    lines << QStringLiteral("Partner: %1 (%2)").arg(str(s[QStringLiteral("partner")]))
                 .arg(s[QStringLiteral("partnerId")].toInteger());
    lines << QStringLiteral("Status: %1").arg(str(s[QStringLiteral("statusText")]));
    lines << QStringLiteral("Izdao: %1").arg(str(s[QStringLiteral("issuedBy")]));
    if (!s[QStringLiteral("takenOverBy")].isNull())
        lines << QStringLiteral("Preuzeo: %1").arg(str(s[QStringLiteral("takenOverBy")]));
    lines << QStringLiteral("Avans: %1").arg(s[QStringLiteral("advance")].isNull()
                                                 ? QStringLiteral("0.00")
                                                 : amountText(s[QStringLiteral("advance")]));
    if (!str(s[QStringLiteral("comment")]).isEmpty())
        lines << QStringLiteral("Komentar: %1").arg(str(s[QStringLiteral("comment")]));
    const QJsonArray items = s[QStringLiteral("items")].toArray();
    lines << QStringLiteral("Stavke: %1").arg(items.size());
    for (const QJsonValue& v : items) {
        const QJsonObject i = v.toObject();
        QString line = QStringLiteral("  %1. %2: %3 x %4 cm, količina %5, površina %6 m², cena %7, cena +PDV %8, iznos %9")
                           .arg(i[QStringLiteral("id")].toInteger())
                           .arg(str(i[QStringLiteral("product")]), measureText(i[QStringLiteral("width")]),
                                measureText(i[QStringLiteral("height")]), measureText(i[QStringLiteral("quantity")]),
                                amountText(i[QStringLiteral("area")]), amountText(i[QStringLiteral("price")]),
                                amountText(i[QStringLiteral("taxedPrice")]), amountText(i[QStringLiteral("amount")]));
        if (!str(i[QStringLiteral("color")]).isEmpty())
            line += QStringLiteral(", boja %1").arg(str(i[QStringLiteral("color")]));
        if (!str(i[QStringLiteral("note")]).isEmpty())
            line += QStringLiteral(", napomena %1").arg(str(i[QStringLiteral("note")]));
        lines << line;
        for (const QJsonValue& sv : i[QStringLiteral("subitems")].toArray()) {
            const QJsonObject sub = sv.toObject();
            lines << QStringLiteral("      materijal %1 (%2): %3")
                         .arg(str(sub[QStringLiteral("product")]))
                         .arg(sub[QStringLiteral("productId")].toInteger())
                         .arg(measureText(sub[QStringLiteral("quantity")]));
        }
    }
    const QJsonObject t = s[QStringLiteral("totals")].toObject();
    lines << QStringLiteral("Ukupno: %1").arg(amountText(t[QStringLiteral("withoutTax")]));
    lines << QStringLiteral("Ukupno sa PDV: %1").arg(amountText(t[QStringLiteral("withTax")]));
    lines << QStringLiteral("Za uplatu: %1").arg(amountText(t[QStringLiteral("amountDue")]));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
