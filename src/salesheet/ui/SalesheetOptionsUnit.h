#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The module's options: the warehouse the module works with. A choice is
// stored at once; closing saves nothing further.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* owner = nullptr);

    QLabel* WarehouseLabel;
    QLineEdit* WarehouseEdit;
    QPushButton* WHSelectButton;
    QPushButton* CloseButton;
    QFrame* Bevel1;

    // Picks the warehouse through the host's picker.
    void WHSelectButtonClick();

private:
    void FormCreate();
};
