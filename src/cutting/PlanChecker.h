#pragma once

#include "cutting/CuttingModel.h"

#include <string>
#include <vector>

namespace cutting {

// Everything wrong with a plan for a job, one text each; empty when the plan
// can be cut as it stands: every piece copy laid once, inside its sheet's
// usable area, turned only where that is allowed, on no other piece; every
// cut a guillotine cut of the job's stages (trims only taking waste off),
// kerf and the minimum strip respected, each piece cut out exactly; the
// offcuts empty parts of the size worth keeping; the areas adding up; no
// more sheets of a size than the stock holds.
std::vector<std::string> checkPlan(const Job& job, const Plan& plan);

} // namespace cutting
