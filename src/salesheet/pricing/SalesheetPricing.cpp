#include "data/SalesheetDMUnit.h"

#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"
#include "pricing/ProductChooser.h"
#include "data/DMConnection.h"
#include "data/Money.h"
#include "data/SheetMaterialValues.h"

namespace {

// Sets the re-entry guard for the length of one calculation, whatever ends it.
class CalcGuard {
public:
    explicit CalcGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CalcGuard() { m_flag = false; }
    CalcGuard(const CalcGuard&) = delete;
    CalcGuard& operator=(const CalcGuard&) = delete;

private:
    bool& m_flag;
};

// The price per square metre that bills the material value over the area.
double PriceFromMaterialValue(double materialValue, double area)
{
    if (area == 0)
        throw db::Error(QStringLiteral("Površina stavke je 0, pa se cena ne može izvesti iz vrednosti materijala."));
    return RoundToHundredths(materialValue / area);
}

} // namespace

double TSalesheetDM::GetArea(double width, double height) const
{
    const double product = width * height;
    return product / 10000;
}

int TSalesheetDM::FindConstraintID(qint32 productId) const
{
    int found = -1;
    for (size_t i = 0; i < ItemConstraints.size(); ++i)
        if (ItemConstraints[i]->ProductID == productId)
            found = int(i);
    return found;
}

void TSalesheetDM::FixItemConstraint(const TItemConstraint& constraint)
{
    // The raised width and height serve the area only; the item keeps its own.
    const double height = SalesheetItemZQheight->asDouble();
    const double width = SalesheetItemZQwidth->asDouble();
    const double h = constraint.HasMinHeight && height < constraint.MinHeight ? constraint.MinHeight : height;
    const double w = constraint.HasMinWidth && width < constraint.MinWidth ? constraint.MinWidth : width;
    double area = GetArea(w, h);
    if (constraint.HasMinArea && area < constraint.MinArea)
        area = constraint.MinArea;
    area *= SalesheetItemZQquantity->asDouble();
    // The minimum area holds for the whole line as well as for one piece.
    if (constraint.HasMinArea && area < constraint.MinArea)
        area = constraint.MinArea;
    SalesheetItemZQarea->setValue(area);
    SalesheetItemZQprice2->setValue(area * SalesheetItemZQprice->asDouble());
    const double m = CalculateMaterialValue();
    if (m != 0) {
        SalesheetItemZQprice2->setValue(m);
        SalesheetItemZQprice->setValue(PriceFromMaterialValue(m, area));
    }
    SalesheetItemZQtaxedprice->setValue((SalesheetItemZQtax->asDouble() / 100 + 1) * SalesheetItemZQprice->asDouble());
}

void TSalesheetDM::SalesheetItemZQCalcFields(db::DataSet&)
{
    if (InItemCalc)
        return;
    const CalcGuard guard(InItemCalc);
    // A calculation never fails the dataset: whatever goes wrong, the item is
    // shown with no area and no amount, and its price as it stands.
    try {
        const int index = FindConstraintID(SalesheetItemZQproductid->asInteger());
        if (index >= 0) {
            FixItemConstraint(*ItemConstraints[size_t(index)]);
        } else {
            // Without a constraint the area is that of one piece.
            const double area = GetArea(SalesheetItemZQwidth->asDouble(), SalesheetItemZQheight->asDouble());
            SalesheetItemZQarea->setValue(area);
            SalesheetItemZQprice2->setValue(SalesheetItemZQprice->asDouble() * area);
            const double m = CalculateMaterialValue();
            if (m != 0) {
                SalesheetItemZQprice2->setValue(m);
                SalesheetItemZQprice->setValue(PriceFromMaterialValue(m, area));
            }
            SalesheetItemZQtaxedprice->setValue((SalesheetItemZQtax->asDouble() / 100 + 1) * SalesheetItemZQprice->asDouble());
        }
    } catch (...) {
        SalesheetItemZQarea->setValue(0.0);
        SalesheetItemZQprice2->setValue(0.0);
        SalesheetItemZQtaxedprice->setValue((1 + SalesheetItemZQtax->asDouble() / 100) * SalesheetItemZQprice->asDouble());
    }
}

double TSalesheetDM::CalculateMaterialValue()
{
    const QVariant itemId = SalesheetItemZQsalesheetitemid->value();
    if (m_materialValues)
        return itemId.isNull() ? 0 : m_materialValues->materialValue(itemId.toLongLong());
    QSqlQuery q = DMConnection(*this).exec(QStringLiteral("SELECT ss.quantity, p.price "
                                                          "FROM salesheetsubitem AS ss "
                                                          "LEFT JOIN product AS p ON p.productid = ss.productid "
                                                          "WHERE ss.parentid = :item "
                                                          "ORDER BY ss.salesheetsubitemid"),
                                           {{QStringLiteral("item"), itemId}});
    double sum = 0;
    while (q.next())
        sum += MaterialLineValue(q.value(0), q.value(1));
    return sum;
}

void TSalesheetDM::ConstraintZQNewRecord(db::DataSet& ds)
{
    const std::optional<host::TProductDesc> chosen = ChooseProductForNewRow(ds);
    if (!chosen)
        return;
    ConstraintZQproductid->setValue(chosen->ProductID);
    ConstraintZQname->setValue(chosen->Name);
    ds.post();
}

void TSalesheetDM::ConstraintZQBeforeDelete(db::DataSet&)
{
    // Runs inside the deletion's own transaction: the constraint and its
    // materials go together or not at all.
    DMConnection(*this).execute(QStringLiteral("DELETE FROM salesheetitemmaterial WHERE parentid = :product"),
                                {{QStringLiteral("product"), ConstraintZQproductid->value()}});
}
