#include "ui/SalesheetConstraintUnit.h"

TConstraintsFrm::TConstraintsFrm(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Ograničenja"));
}
