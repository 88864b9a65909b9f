#pragma once

#include <QDialog>

// The product constraints dialog.
class TConstraintsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TConstraintsFrm(QWidget* owner = nullptr);
};
