#pragma once

#include "cutting/CuttingModel.h"

#include <functional>

namespace cutting {

// Called now and then with the part of the time budget spent (0 to 1);
// answering false stops the search, which then hands back its best plan.
using Progress = std::function<bool(double done)>;

// Plans the job: a staged guillotine packing built for several orders of the
// pieces and rules of placement, the best of them then improved by a search
// over the order and turn of the pieces within the time budget. The fewest
// sheets (by area: offcuts cost less than full sheets) come first, then a
// last sheet as empty as possible. Raises CuttingError when a piece fits on
// no stock or the stock runs out.
Plan optimise(const Job& job, const Progress& progress = {});

// Total piece area over the usable area of the first full sheet size,
// rounded up: no plan on that size alone can use fewer sheets.
int areaLowerBound(const Job& job);

} // namespace cutting
