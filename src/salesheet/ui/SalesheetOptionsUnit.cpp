#include "ui/SalesheetOptionsUnit.h"

TOptionsForm::TOptionsForm(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Opcije"));
}
