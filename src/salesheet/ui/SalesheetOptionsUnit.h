#pragma once

#include <QDialog>

// The module options dialog.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* owner = nullptr);
};
