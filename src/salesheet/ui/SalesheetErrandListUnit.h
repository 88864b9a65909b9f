#pragma once

#include "data/SalesheetErrandList.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QToolBar;

// The work orders made from sales sheets: number, date, sheet, partner and
// who made it, filtered as the user types. The chosen one prints again as it
// was made; several chosen ones are planned for cutting together. Other
// actions on a work order are added to its tool bar, each in one line with
// addErrandAction.
class TErrandListFrm : public QDialog {
    Q_OBJECT
public:
    explicit TErrandListFrm(QWidget* owner = nullptr);

    using ErrandAction = std::function<void(qint32 errandId, QWidget* parent)>;
    // An action on the chosen work order, enabled while one is chosen.
    QAction* addErrandAction(const QString& caption, const ErrandAction& run);

    QAction* ErrandPrintAction;
    // "Plan sečenja..." of the glass of every selected work order at once.
    QAction* ErrandCuttingAction = nullptr;
    QLineEdit* FilterEdit;
    QTableView* ErrandDBG;
    QToolBar* ActionTB;

    // The work order of the current row; 0 when none is chosen.
    qint32 CurrentErrandID() const;
    // The sheets of the selected work orders, each once, in the list's order.
    QStringList SelectedSheets() const;
    void Reload();

private:
    void ErrandPrintExecute(qint32 errandId, QWidget* parent);
    void ErrandCuttingExecute();
    void updateActions();

    QStandardItemModel* m_model;
    QSortFilterProxyModel* m_filter;
    QList<QAction*> m_errandActions;
};
