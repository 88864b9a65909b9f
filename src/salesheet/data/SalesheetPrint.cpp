#include "data/SalesheetDMUnit.h"

#include <QSqlQuery>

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

    SalesheetItemZQ->first();
    lines.emptyDataSet();
    // The cursor is left on the last item, and the grid follows it.
    while (!SalesheetItemZQ->eof()) {
        const qint32 itemId = SalesheetItemZQsalesheetitemid->asInteger();
        // Only the item's id, a whole number, is written into the statement.
        QSqlQuery sub = c.exec(QStringLiteral("SELECT ss.*, CONCAT(p.name, '') AS materialname, "
                                              "p.unit AS materialunit FROM salesheetsubitem AS ss  "
                                              "LEFT JOIN product AS p ON p.productid = ss.productid WHERE ss.parentid = %1")
                                   .arg(itemId));
        bool any = false;
        while (sub.next()) {
            any = true;
            lines.append();
            id.setValue(db::toInt32(sub.value(QStringLiteral("parentid")), QStringLiteral("parentid")));
            name.setValue(text(sub.value(QStringLiteral("materialname"))));
            quantity.setValue(sub.value(QStringLiteral("quantity")).toDouble());
            productId.setValue(db::toInt32(sub.value(QStringLiteral("productid")), QStringLiteral("productid")));
            unit.setValue(text(sub.value(QStringLiteral("materialunit"))));
            lines.post();
        }
        // An item made of no listed materials is its own line.
        if (!any) {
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
