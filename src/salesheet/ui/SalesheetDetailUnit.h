#pragma once

#include "host/DocumentViewer.h"
#include "host/Records.h"
#include "host/TCustomDetailForm.h"

#include <QPointer>
#include <QVector>

class QGroupBox;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class TSalesheetDM;

namespace host {
class TReportEngine;
}

namespace widgets {
class DbEdit;
class DbGrid;
class DbNavigator;
} // namespace widgets

// The modal form on which one sales sheet is edited: the header, the items,
// the totals in the status bar, the status actions and printing. Every
// control is bound to the data module's sheet and item queries; the form
// frees itself when it closes.
class TSalesheetDetailForm : public host::TCustomDetailForm {
    Q_OBJECT
public:
    explicit TSalesheetDetailForm(QWidget* owner = nullptr);
    ~TSalesheetDetailForm() override;

    // Header.
    QGroupBox* GroupBox1;
    widgets::DbEdit* NameDBE;
    QPushButton* NameEditButton;
    widgets::DbEdit* DateDBE;
    QPushButton* DateEditButton;
    widgets::DbEdit* PartnerDBE;
    QPushButton* PartnerEditButton;
    widgets::DbEdit* StatusEdit;
    widgets::DbEdit* AvansDBE;
    widgets::DbEdit* CommentDBE;
    // Items.
    widgets::DbNavigator* ItemDBN;
    QPushButton* AdditemBTN;
    QToolButton* PopupBitBtn;
    widgets::DbGrid* ItemDBG;
    QStatusBar* StatusBar;
    QVector<QLabel*> StatusPanels;
    // The products that have a constraint; each entry's data is the product id.
    QMenu* ItemsPM;
    // Bottom panel.
    QPushButton* StatusBtn;
    QMenu* StatusPM;
    QAction* Takeover1;
    QAction* Return1;
    QAction* Makeerrand1;
    QPushButton* PrintButton;
    QPushButton* PrintButton2;

    QAction* DocName;
    QAction* DocDate;
    QAction* DocPartner;
    QAction* DocAddItem;
    QAction* StatusTakeAction;
    QAction* StatusReturnAction;
    QAction* StatusToErrandAction;
    QAction* SalesheetPrint;
    QAction* PrintWorkErrand;

    void done(int result) override;

protected:
    void CustomOKExecute() override;
    void CustomApplyExecute() override;
    void CustomCancelExecute() override;
    void CustomApplyUpdate(QAction* action) override;

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateControls();
    void CreateActions();
    void FormCreate();
    void LoadOptions();

    void DocAddItemExecute();
    void DefaultClick(const QAction* entry);
    void AddDocumentItem(host::TProductDesc product, bool withDefaultSize);
    void ChangeDocumentItem(host::TProductDesc product);
    void DocDateExecute();
    void DocPartnerExecute();
    void DocNameExecute();
    void HeaderActionUpdate(QAction* action);

    void OnRefreshMessage();
    void PostRefresh();
    void StatusBarResize();
    bool ItemDBGKeyDown(QKeyEvent* e);
    bool ItemDBGEnterEdits(QKeyEvent* e);
    void PopupBitBtnClick();

    void StatusTakeActionExecute();
    void StatusReturnActionExecute();
    void StatusToErrandActionExecute();
    void StatusTakeActionUpdate(QAction* action);
    void StatusReturnActionUpdate(QAction* action);
    void StatusToErrandActionUpdate(QAction* action);
    void StatusBtnClick();
    void SalesheetPrintExecute();
    void PrintWorkErrandExecute();
    void PrintWorkErrandUpdate(QAction* action);

    // Writes what is typed in the focused header edit into its field; false
    // when the field refused it (the error has been shown).
    bool WritePendingInput();
    // The editor open in the current cell of the grid, if any.
    QWidget* CellEditor() const;
    bool HasPendingChanges() const;
    bool BothBrowsing() const;
    // Both print actions: prepare, hand to a report engine from the host.
    void printWith(void (*print)(TSalesheetDM&, host::TReportEngine&));

    bool m_locked = false;
};

// The sheet of a given number in its detail form, shown without waiting for
// it, for hosts that open a sheet by its number. The options the form needs
// are loaded for it and unloaded when it is gone.
class TSalesheetDocumentViewer : public host::TInterfacedObject<host::IDocumentViewer> {
public:
    QWidget* ShowDocument(const QString& number) override;
    void CloseDocument() override;

protected:
    void BeforeDestruction() override;

private:
    QPointer<TSalesheetDetailForm> m_form;
};
