#pragma once

#include <QDialog>

class QPushButton;

namespace widgets {
class DbCtrlGrid;
class DbNavigator;
} // namespace widgets

// The product constraints: one panel per product with its minimum width,
// height and area, and from a product the editor of its materials.
class TConstraintsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TConstraintsFrm(QWidget* owner = nullptr);

    widgets::DbCtrlGrid* ConstrDBCtrlG;
    widgets::DbNavigator* ConstraintDBN;
    QPushButton* EditButton;
    QPushButton* CloseBtn;

    // Opens the materials of the current constraint's product.
    void EditButtonClick();

    // Closing by any way (the button, Esc) goes through here.
    void done(int result) override;

private:
    // Saves a pending constraint; false when it was refused and the dialog stays.
    bool FormClose();
};
