#pragma once

#include "host/TCustomViewerForm.h"

// The sales sheet list: the grid over SalesheetDS with the actions that add,
// edit and delete sheets, plan the cutting of several, and open the module's
// rule dialogs. Which sheets the
// list holds is the search panel's business.
class TSalesheetViewerForm : public host::TCustomViewerForm {
    Q_OBJECT
public:
    explicit TSalesheetViewerForm(QWidget* owner = nullptr);

    QAction* SalesheetAdd;
    QAction* SalesheetEdit;
    QAction* SalesheetDelete;
    QAction* SalesheetConstraints;
    QAction* SalesheetOptionsAction;
    QAction* SalesheetColorsAction;
    QAction* SalesheetErrandsAction;
    QAction* SalesheetExportAction;
    QAction* SalesheetCuttingAction;

    // The numbers of the selected sheets in the list's order; the current
    // one when none is selected.
    QStringList SelectedSheets() const;

protected:
    // A double-click anywhere but on the title row edits the current sheet.
    void DBGDblClick(int row, int column) override;

    // Each shows a refusal of the data module and leaves the list as it is.
    virtual void SalesheetAddExecute();
    virtual void SalesheetEditExecute();
    virtual void SalesheetDeleteExecute();
    virtual void SalesheetConstraintsExecute();
    virtual void SalesheetOptionsActionExecute();
    virtual void SalesheetColorsActionExecute();
    virtual void SalesheetErrandsActionExecute();
    // Writes the sheets the list shows to a CSV file the user names.
    virtual void SalesheetExportActionExecute();
    // The cutting plan of the glass of the selected sheets together.
    virtual void SalesheetCuttingActionExecute();

private:
    QAction* makeAction(const char* name, const QString& caption, int image, const QList<QKeySequence>& shortcuts,
                        void (TSalesheetViewerForm::*execute)());
};
