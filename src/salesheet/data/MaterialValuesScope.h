#pragma once

#include "data/SalesheetDMUnit.h"
#include "data/SheetMaterialValues.h"

#include <memory>

// Makes the item calculations of one operation read the material values of the
// items' sheet from one read instead of one query per item. The outermost scope
// reads and owns them; a scope opened inside it shares them. When the outermost
// scope ends the calculations query the database again.
class TSalesheetDM::MaterialValuesScope {
public:
    explicit MaterialValuesScope(TSalesheetDM& dm);
    ~MaterialValuesScope();
    MaterialValuesScope(const MaterialValuesScope&) = delete;
    MaterialValuesScope& operator=(const MaterialValuesScope&) = delete;

    SheetMaterialValues& values() const { return *m_dm.m_materialValues; }

private:
    TSalesheetDM& m_dm;
    std::unique_ptr<SheetMaterialValues> m_own;
};
