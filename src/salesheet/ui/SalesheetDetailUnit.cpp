#include "ui/SalesheetDetailUnit.h"

TSalesheetDetailForm::TSalesheetDetailForm(QWidget* owner) : host::TCustomDetailForm(owner)
{
    setWindowTitle(QStringLiteral("Zaključnica"));
}
