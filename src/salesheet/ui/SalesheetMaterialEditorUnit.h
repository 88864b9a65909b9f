#pragma once

#include <QDialog>

class QModelIndex;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;

namespace db {
class Field;
}

namespace widgets {
class DbCheckBox;
class DbGrid;
class DbNavigator;
} // namespace widgets

// The materials of one product (the rows MaterialZQ was opened with): what an
// item of the product consumes, whether the user picks the material each time,
// and the formula of its quantity.
class TMaterialsEditorFrm : public QDialog {
    Q_OBJECT
public:
    explicit TMaterialsEditorFrm(QWidget* owner = nullptr);

    widgets::DbGrid* FormulaDBG;
    widgets::DbNavigator* FormulaDBN;
    QPushButton* FormulaButton;
    QPushButton* CloseButton;
    // The in-place editor of the ask column.
    widgets::DbCheckBox* DBCheckBox1;

    // Edits the current material's formula in the formula dialog.
    void FormulaButtonClick();

private:
    class WheelAsArrowKeys;

    bool FormulaDBGDrawColumnCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                  db::Field& field);
    void FormulaDBGColExit(int column, int previous);
    void DBCheckBox1Click();

    // The application-wide hook, for the dialog's lifetime.
    WheelAsArrowKeys* ApplicationEvents;
};
