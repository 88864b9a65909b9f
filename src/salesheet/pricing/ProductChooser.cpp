#include "pricing/ProductChooser.h"

#include "db/DataSet.h"
#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "data/GlobalConsole.h"

host::ComPtr<host::IProductService> ProductService()
{
    host::ComPtr<host::IProductService> products;
    if (GlobalConsole)
        GlobalConsole->GetService(products);
    return products;
}

std::optional<host::TProductDesc> ChooseProductForNewRow(db::DataSet& ds)
{
    const host::ComPtr<host::IProductService> products = ProductService();
    if (!products) {
        host::ShowError(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME));
        return std::nullopt;
    }
    host::TProductDesc chosen;
    if (!products->SelectProduct(chosen)) {
        ds.cancel();
        return std::nullopt;
    }
    return chosen;
}
