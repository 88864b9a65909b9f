#include "ui/SalesheetColorPresetUnit.h"

TSalesheetColorDlg::TSalesheetColorDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Boje"));
}
