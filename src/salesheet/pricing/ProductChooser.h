#pragma once

#include "host/Services.h"

#include <optional>

namespace db {
class DataSet;
}

// The host's product service through GlobalConsole; null when the host has none.
host::ComPtr<host::IProductService> ProductService();

// The product a new row of ds starts from, picked in the host's chooser. Without
// a product service the missing-module box is shown and the row stays unsaved;
// a chooser closed without a choice cancels the row. Either way: no product.
std::optional<host::TProductDesc> ChooseProductForNewRow(db::DataSet& ds);
