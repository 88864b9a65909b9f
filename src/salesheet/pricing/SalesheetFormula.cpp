#include "data/SalesheetDMUnit.h"
#include "pricing/FormulaLanguage.h"

double TSalesheetDM::ComputeFormula(const QString& formula, double width, double height, double area, double quantity) const
{
    return FormulaLanguage::ComputeFormula(formula, width, height, area, quantity);
}

QString TSalesheetDM::ParseUpperCommand(const QString& text, double width, double height, double area, double quantity) const
{
    return FormulaLanguage::ParseUpperCommand(text, width, height, area, quantity);
}

QString TSalesheetDM::ParseCustRoundCommand(const QString& text, double width, double height, double area, double quantity) const
{
    return FormulaLanguage::ParseCustRoundCommand(text, width, height, area, quantity);
}

QString TSalesheetDM::ParseRangesCommand(const QString& text, double width, double height, double area, double quantity) const
{
    return FormulaLanguage::ParseRangesCommand(text, width, height, area, quantity);
}
