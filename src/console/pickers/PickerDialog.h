#pragma once

#include "console/pickers/PickerTableModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableView;

namespace console {

class PickerFilterModel;

// What a picker lists: a fixed statement of the program's own (no user input
// goes into it) with one picker column per select column.
struct PickerSpec {
    QString objectName;
    QString title;
    QString sql;
    QVector<PickerColumn> columns;
    int sortColumn = 1;
};

// A dialog over one host table that filters as the user types. The keyboard
// stays on the search box: typing there filters, the arrow and page keys move
// through the list, Enter picks the current row, Esc cancels. Typing while the
// list has the focus goes to the search box as well. The columns sort by a
// click on their titles. Built and driven without a modal loop in tests; the
// services show it with exec().
class PickerDialog : public QDialog {
    Q_OBJECT
public:
    PickerDialog(db::Connection& connection, const PickerSpec& spec, QWidget* parent = nullptr);

    QLineEdit* searchEdit() const { return m_search; }
    QTableView* view() const { return m_view; }
    // Rows left after filtering.
    int visibleRowCount() const;
    // The values of the current row, one per column the picker lists; empty when no
    // row is current (nothing matches).
    QVector<QVariant> selectedValues() const;
    // Accepts when a row is current.
    void pick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filterChanged(const QString& text);
    void ensureCurrentRow();
    void updateCount();

    PickerTableModel* m_model;
    PickerFilterModel* m_filter;
    QLineEdit* m_search = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace console
