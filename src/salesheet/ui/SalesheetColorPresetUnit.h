#pragma once

#include <QDialog>

// The colour presets dialog.
class TSalesheetColorDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSalesheetColorDlg(QWidget* owner = nullptr);
};
