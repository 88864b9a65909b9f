#include "data/SalesheetErrandList.h"

#include "data/SalesheetDMUnit.h"
#include "db/Connection.h"
#include "host/TReportEngine.h"
#include "resources/SalesheetResourceString.h"

#include <QSqlQuery>

namespace {

// An errand names its sheet only in its comment: the caption, one blank and
// the sheet's number. Matching the number against the sheets' own column
// lets the database use that column's index.
QString sheetNumberOfComment()
{
    return QStringLiteral("SUBSTR(e.comment, %1)").arg(_SALESHEET_PRN_CAP.size() + 2);
}

QString personName(const QVariant& first, const QVariant& last)
{
    return (first.toString() + QLatin1Char(' ') + last.toString()).trimmed();
}

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QVector<TErrandListRow> ReadErrandList(db::Connection& c)
{
    QSqlQuery q = c.exec(QStringLiteral("SELECT e.errandid, e.number, e.erranddate, %1 AS sheet, p.name, u.firstname, u.lastname "
                                        "FROM errand AS e "
                                        "LEFT JOIN salesheet AS s ON s.docname = %1 "
                                        "LEFT JOIN partner AS p ON p.partnerid = s.partnerid "
                                        "LEFT JOIN user AS u ON u.userid = e.userid "
                                        "WHERE e.errandtype = 'R' "
                                        "ORDER BY e.erranddate DESC, e.errandid DESC")
                             .arg(sheetNumberOfComment()));
    QVector<TErrandListRow> rows;
    while (q.next()) {
        TErrandListRow r;
        r.ErrandID = db::toInt32(q.value(0), QStringLiteral("errandid"));
        r.Number = text(q.value(1));
        r.Date = q.value(2).toDate();
        r.Sheet = text(q.value(3));
        r.Partner = text(q.value(4));
        r.MadeBy = personName(q.value(5), q.value(6));
        rows << r;
    }
    return rows;
}

QString PrepareErrandReprint(TSalesheetDM& dm, qint32 errandId)
{
    db::Connection& c = *dm.connection();
    QSqlQuery e = c.exec(QStringLiteral("SELECT e.number, e.erranddate, %1, s.documentdate, s.comment, p.name, p.address, p.zip, "
                                        "p.city, p.code, p.number, p.email, u.firstname, u.lastname "
                                        "FROM errand AS e "
                                        "LEFT JOIN salesheet AS s ON s.docname = %1 "
                                        "LEFT JOIN partner AS p ON p.partnerid = s.partnerid "
                                        "LEFT JOIN user AS u ON u.userid = s.userid "
                                        "WHERE e.errandid = :id")
                             .arg(sheetNumberOfComment()),
                         {{QStringLiteral("id"), errandId}});
    if (!e.next())
        throw db::Error(QStringLiteral("Radni nalog više ne postoji."));

    db::MemDataSet& doc = *dm.SaleSheetDocumentCDS;
    doc.emptyDataSet();
    doc.append();
    doc.field(QStringLiteral("ErrandNumber")).setValue(text(e.value(0)));
    doc.field(QStringLiteral("ErrandDate")).setValue(e.value(1).toDate());
    doc.field(QStringLiteral("OtpremnicaName")).setValue(text(e.value(2)));
    doc.field(QStringLiteral("OtpremnicaDatum")).setValue(e.value(3).isNull() ? QVariant() : QVariant(e.value(3).toDate()));
    const char* partnerFields[] = {"PartnerName", "PartnerAddress", "PartnerZip", "PartnerCity", "PartnerCode", "PartnerNumber", "PartnerEmail"};
    for (int i = 0; i < 7; ++i)
        doc.field(QString::fromLatin1(partnerFields[i])).setValue(text(e.value(5 + i)));
    doc.field(QStringLiteral("ResponsiblePerson")).setValue(personName(e.value(12), e.value(13)));
    doc.post();

    db::MemDataSet& items = *dm.SaleSheetDocumentItemCDS;
    db::MemDataSet& lines = *dm.SaleSheetWorkErrandCDS;
    items.emptyDataSet();
    lines.emptyDataSet();
    QSqlQuery l = c.exec(QStringLiteral("SELECT erranditemid, erranditemtype, productid, quantity, productname, sourceitemid, "
                                        "width, height, color, description, unit FROM erranditem WHERE errandid = :id "
                                        "ORDER BY erranditemid"),
                         {{QStringLiteral("id"), errandId}});
    // A line written before the lines knew their item is shown under one
    // heading of its own, since which item it was for is not known.
    const qint32 unknownItem = -1;
    bool anyUnknown = false;
    while (l.next()) {
        const bool known = !l.value(5).isNull();
        const qint32 item = known ? db::toInt32(l.value(5), QStringLiteral("sourceitemid")) : unknownItem;
        if (l.value(1).toString() == QLatin1String("o")) {
            items.append();
            items.field(QStringLiteral("ID")).setValue(known ? item : -db::toInt32(l.value(0), QStringLiteral("erranditemid")) - 1);
            items.field(QStringLiteral("Name")).setValue(text(l.value(4)));
            items.field(QStringLiteral("ProductID")).setValue(db::toInt32(l.value(2), QStringLiteral("productid")));
            items.field(QStringLiteral("Quantity")).setValue(l.value(3).toDouble());
            items.field(QStringLiteral("Width")).setValue(l.value(6));
            items.field(QStringLiteral("Height")).setValue(l.value(7));
            items.field(QStringLiteral("Color")).setValue(text(l.value(8)));
            items.field(QStringLiteral("Description")).setValue(text(l.value(9)));
            items.post();
        } else {
            anyUnknown = anyUnknown || !known;
            lines.append();
            lines.field(QStringLiteral("ID")).setValue(item);
            lines.field(QStringLiteral("Name")).setValue(text(l.value(4)));
            lines.field(QStringLiteral("ProductID")).setValue(db::toInt32(l.value(2), QStringLiteral("productid")));
            lines.field(QStringLiteral("Quantity")).setValue(l.value(3).toDouble());
            if (db::Field* unit = lines.findField(QStringLiteral("Unit")))
                unit->setValue(text(l.value(10)));
            lines.post();
        }
    }
    if (anyUnknown) {
        items.append();
        items.field(QStringLiteral("ID")).setValue(unknownItem);
        items.field(QStringLiteral("Name")).setValue(QStringLiteral("Materijal naloga"));
        items.post();
    }
    return text(e.value(4));
}

void PrintErrandAgain(TSalesheetDM& dm, qint32 errandId, host::TReportEngine& engine)
{
    const QString comment = PrepareErrandReprint(dm, errandId);
    db::MemDataSet& doc = *dm.SaleSheetDocumentCDS;
    // The report reads the sheet's comment from a dataset of the sheet.
    db::MemDataSet sheet({{QStringLiteral("comment"), db::FieldType::String, 255}});
    sheet.append();
    sheet.field(QStringLiteral("comment")).setValue(comment);
    sheet.post();
    const auto texts = [&](const char* name) { return doc.field(QString::fromLatin1(name)).asString(); };
    const QDate date = doc.field(QStringLiteral("OtpremnicaDatum")).asDate();
    engine.ExecuteSaleSheetWorkErrandReport(doc, *dm.SaleSheetDocumentItemCDS, *dm.SaleSheetWorkErrandCDS, sheet,
                                            _SALESHEET_PRN_CAP + QLatin1Char(' ') + texts("OtpremnicaName"),
                                            date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                                            texts("PartnerName"), texts("PartnerAddress"), texts("PartnerZip"),
                                            texts("PartnerCity"), texts("PartnerCode"), texts("PartnerNumber"),
                                            texts("PartnerEmail"));
}
