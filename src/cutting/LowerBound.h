#pragma once

#include "cutting/CuttingModel.h"

namespace cutting {

// A lower bound on the number of full sheets any plan of the job needs, at
// least the area bound: the sizes of the pieces mapped by pairs of dual
// feasible functions (one for the widths, one for the heights), whose mapped
// areas no sheet can hold more than one of. Big pieces that cannot share a
// sheet, and pieces too wide to sit beside each other, count this way. The
// first full sheet size is the one measured, as in areaLowerBound; a turned
// piece counts in the orientation that costs it less. 0 without full sheets.
int lowerBound(const Job& job);

} // namespace cutting
