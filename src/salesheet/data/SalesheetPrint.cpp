#include "data/SalesheetDMUnit.h"

#include "data/MaterialValuesScope.h"

#include <QHash>
#include <QSqlQuery>
#include <optional>

namespace {

const QString PiecesUnit = QStringLiteral("kom");

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

void TSalesheetDM::PrepareZakljucnicaPrint()
{
    db::MemDataSet& doc = *SaleSheetDocumentCDS;
    doc.emptyDataSet();
    doc.append();
    doc.field(QStringLiteral("ResponsiblePerson")).setValue(SalesheetZQresponsibleperson->asString());
    doc.field(QStringLiteral("OtpremnicaName")).setValue(SalesheetZQdocname->asString());
    doc.field(QStringLiteral("OtpremnicaDatum")).setValue(SalesheetZQdocumentdate->value());
    doc.field(QStringLiteral("PartnerName")).setValue(SalesheetZQpartnername->asString());
    doc.field(QStringLiteral("PartnerAddress")).setValue(SalesheetZQpartneraddress->asString());
    doc.field(QStringLiteral("PartnerZip")).setValue(SalesheetZQpartnerzip->asString());
    doc.field(QStringLiteral("PartnerCity")).setValue(SalesheetZQpartnercity->asString());
    doc.field(QStringLiteral("PartnerCode")).setValue(SalesheetZQpartnercode->asString());
    doc.field(QStringLiteral("PartnerNumber")).setValue(SalesheetZQpartnernumber->asString());
    doc.field(QStringLiteral("PartnerEmail")).setValue(SalesheetZQpartneremail->asString());
    doc.post();

    db::MemDataSet& items = *SaleSheetDocumentItemCDS;
    items.emptyDataSet();
    db::Field& name = items.field(QStringLiteral("Name"));
    db::Field& width = items.field(QStringLiteral("Width"));
    db::Field& height = items.field(QStringLiteral("Height"));
    db::Field& quantity = items.field(QStringLiteral("Quantity"));
    db::Field& description = items.field(QStringLiteral("Description"));
    db::Field& area = items.field(QStringLiteral("Area"));
    db::Field& price = items.field(QStringLiteral("Price"));
    db::Field& amount = items.field(QStringLiteral("Price2"));
    db::Field& id = items.field(QStringLiteral("ID"));
    db::Field& color = items.field(QStringLiteral("Color"));
    db::Field& productId = items.field(QStringLiteral("ProductID"));
    db::Field& tax = items.field(QStringLiteral("Tax"));

    // Every item's calculation on the way takes its material value from one
    // read of the sheet's, not from a statement of its own.
    std::optional<MaterialValuesScope> values;
    if (connection() && !SalesheetItemZQ->isEmpty())
        values.emplace(*this);
    const db::ControlsDisabled quiet(*SalesheetItemZQ);
    const db::DataSet::Bookmark current = SalesheetItemZQ->bookmark();
    SalesheetItemZQ->first();
    while (!SalesheetItemZQ->eof()) {
        items.append();
        name.setValue(SalesheetItemZQproductname->asString());
        width.setValue(SalesheetItemZQwidth->asDouble());
        height.setValue(SalesheetItemZQheight->asDouble());
        quantity.setValue(SalesheetItemZQquantity->asDouble());
        description.setValue(SalesheetItemZQdescription->asString());
        area.setValue(SalesheetItemZQarea->asDouble());
        // The printed price is the one the customer pays: tax included.
        price.setValue(SalesheetItemZQtaxedprice->asDouble());
        amount.setValue(SalesheetItemZQarea->asDouble() * SalesheetItemZQtaxedprice->asDouble());
        id.setValue(SalesheetItemZQsalesheetitemid->asInteger());
        color.setValue(SalesheetItemZQcolor->asString());
        productId.setValue(SalesheetItemZQproductid->asInteger());
        tax.setValue(SalesheetItemZQtax->asDouble());
        items.post();
        SalesheetItemZQ->next();
    }
    SalesheetItemZQ->gotoBookmark(current);
}

void TSalesheetDM::PrepareWorkOrderPrint()
{
    // One read of the material values serves both walks through the items.
    std::optional<MaterialValuesScope> values;
    if (connection() && !SalesheetItemZQ->isEmpty())
        values.emplace(*this);
    PrepareZakljucnicaPrint();
    if (!connection())
        throw db::Error(QStringLiteral("Modul nema vezu sa bazom podataka."));
    db::Connection& c = *connection();

    db::MemDataSet& lines = *SaleSheetWorkErrandCDS;
    db::Field& name = lines.field(QStringLiteral("Name"));
    db::Field& quantity = lines.field(QStringLiteral("Quantity"));
    db::Field& id = lines.field(QStringLiteral("ID"));
    db::Field& productId = lines.field(QStringLiteral("ProductID"));
    db::Field& unit = lines.field(QStringLiteral("Unit"));

    // The sub-items of all the sheet's items in one read, each item's in the
    // order of their ids, as a read of one item's gives them; found through
    // the items, so that a sub-item belongs to the item it names as its parent.
    struct SubitemLine {
        QVariant parentId, name, quantity, productId, unit;
    };
    QHash<qint64, QVector<SubitemLine>> subitems;
    {
        QSqlQuery sub = c.exec(QStringLiteral("SELECT ss.parentid, CONCAT(p.name, '') AS materialname, ss.quantity, ss.productid, "
                                              "p.unit AS materialunit FROM salesheetitem AS si "
                                              "JOIN salesheetsubitem AS ss ON ss.parentid = si.salesheetitemid "
                                              "LEFT JOIN product AS p ON p.productid = ss.productid "
                                              "WHERE si.salesheetid = :sheet ORDER BY ss.parentid, ss.salesheetsubitemid"),
                               {{QStringLiteral("sheet"), ItemsSheetId()}});
        while (sub.next())
            subitems[sub.value(0).toLongLong()].append({sub.value(0), sub.value(1), sub.value(2), sub.value(3), sub.value(4)});
    }
    SalesheetItemZQ->first();
    lines.emptyDataSet();
    // The cursor is left on the last item, and the grid follows it.
    while (!SalesheetItemZQ->eof()) {
        const qint32 itemId = SalesheetItemZQsalesheetitemid->asInteger();
        const auto found = subitems.constFind(itemId);
        if (found != subitems.cend()) {
            for (const SubitemLine& line : *found) {
                lines.append();
                id.setValue(db::toInt32(line.parentId, QStringLiteral("parentid")));
                name.setValue(text(line.name));
                quantity.setValue(line.quantity.toDouble());
                productId.setValue(db::toInt32(line.productId, QStringLiteral("productid")));
                unit.setValue(text(line.unit));
                lines.post();
            }
        } else {
            // An item made of no listed materials is its own line.
            lines.append();
            id.setValue(itemId);
            name.setValue(SalesheetItemZQproductname->asString());
            quantity.setValue(SalesheetItemZQquantity->asDouble());
            productId.setValue(SalesheetItemZQproductid->asInteger());
            // The line's quantity is the item's, a number of pieces, whatever
            // unit the product is sold in.
            unit.setValue(PiecesUnit);
            lines.post();
        }
        SalesheetItemZQ->next();
    }
}
