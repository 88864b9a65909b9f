#include "data/MaterialValuesScope.h"

#include "data/DMConnection.h"

TSalesheetDM::MaterialValuesScope::MaterialValuesScope(TSalesheetDM& dm) : m_dm(dm)
{
    if (dm.m_materialValues)
        return;
    // The sheet whose items the items dataset shows.
    m_own = std::make_unique<SheetMaterialValues>(DMConnection(dm), dm.ItemsSheetId());
    dm.m_materialValues = m_own.get();
}

TSalesheetDM::MaterialValuesScope::~MaterialValuesScope()
{
    if (m_own)
        m_dm.m_materialValues = nullptr;
}
