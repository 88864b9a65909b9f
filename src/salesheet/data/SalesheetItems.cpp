#include "data/SalesheetDMUnit.h"

void TSalesheetDM::AddDocumentItem(const host::TProductDesc& product, bool withDefaultSize)
{
    const double side = withDefaultSize ? 100 : 0;
    SalesheetItemZQ->append();
    SalesheetItemZQsalesheetid->setValue(SalesheetZQsalesheetid->value());
    SalesheetItemZQwidth->setValue(side);
    SalesheetItemZQheight->setValue(side);
    SalesheetItemZQquantity->setValue(1.0);
    SalesheetItemZQproductid->setValue(product.ProductID);
    SalesheetItemZQproductname->setValue(product.Name);
    SalesheetItemZQprice->setValue(product.Price);
    SalesheetItemZQtax->setValue(product.Tax);
    SalesheetItemZQ->post();
}

void TSalesheetDM::ChangeDocumentItem(const host::TProductDesc& product, const MaterialChoices* choices)
{
    if (SalesheetItemZQ->state() == db::DataSet::State::Insert)
        SalesheetItemZQ->cancel();
    AddDocumentItem(product, false);
    AddSubItems(SalesheetItemZQsalesheetitemid->asInteger(), choices);
}
