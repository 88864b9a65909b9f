#pragma once

#include "data/CuttingStore.h"
#include "ui/CuttingPlanPrinter.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class CuttingSheetView;
class QLabel;
class QListWidget;
class QPushButton;

namespace db {
class Connection;
}

// "Plan sečenja": plans the glass of the given sheets product by product
// with a progress bar that can stop the search, shows every sheet drawn to
// scale with its cuts, prints the plan and the pieces' labels, and on
// acceptance takes the sheets from stock and keeps the offcuts.
class CuttingPlanDialog : public QDialog {
    Q_OBJECT
public:
    CuttingPlanDialog(db::Connection& connection, const QStringList& sheetNumbers, QWidget* parent = nullptr);

    // Reads the pieces and plans them; false (after telling the user) when
    // there is nothing to plan.
    bool compute();

    const std::vector<CuttingPrintPart>& plans() const { return m_printed; }
    QListWidget* SheetList;
    CuttingSheetView* SheetView;
    QLabel* SummaryLabel;
    QPushButton* PrintBtn;
    QPushButton* LabelsBtn;
    QPushButton* AcceptBtn;

    void PrintBtnClick();
    void LabelsBtnClick();
    void AcceptBtnClick();

private:
    void showSheet(int row);
    QString title() const;

    db::Connection& m_connection;
    QStringList m_sheets;
    std::vector<CuttingOrderPart> m_parts;
    std::vector<CuttingPrintPart> m_printed;
    // By row of the list: the plan and the sheet in it.
    std::vector<std::pair<int, int>> m_rows;
    bool m_cancelled = false;
};
