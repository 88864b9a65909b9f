#pragma once

#include "cutting/CuttingModel.h"
#include "cutting/StripPacker.h"

namespace cutting {

// Turns a packing into the plan the cutter follows: placements in sheet
// coordinates, the cuts in the order they are made (each strip off the sheet,
// then its columns, then the pieces of each column and their trims), the
// offcuts worth keeping and the waste.
class PlanBuilder {
public:
    PlanBuilder(const Job& job, const std::vector<PackBin>& kinds, bool transposed);

    Plan build(const StripPacker& packer, const std::vector<PackItem>& items) const;

private:
    SheetPlan sheet(const StripPacker& packer, int bin, const std::vector<PackItem>& items) const;

    const Job& m_job;
    const std::vector<PackBin>& m_kinds;
    bool m_transposed;
};

} // namespace cutting
