#pragma once

#include "data/SheetStatus.h"
#include "data/TItemConstraint.h"
#include "db/Query.h"
#include "host/Records.h"
#include "host/TCustomDM.h"
#include "data/FormulaResultCache.h"

#include <QDate>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <limits>
#include <optional>

class QWidget;
class SheetMaterialValues;

// A product that has a constraint, as the detail form's menu offers it.
struct TConstrainedProduct {
    qint32 ProductID;
    QString Name; // empty when the product row is gone
};

// The refusal of a change to an item of a sheet that is not open.
class SheetNotOpen : public db::Error {
public:
    using db::Error::Error;
};

// The sales sheet module's one data module: every query, data source and
// in-memory dataset the forms and rules work on, the cached settings and the
// sheet totals. The business rules live here, as operations and as handlers of
// the datasets' events; the forms only call them.
class TSalesheetDM : public host::TCustomDM {
    Q_OBJECT
public:
    explicit TSalesheetDM(QObject* parent = nullptr);
    ~TSalesheetDM() override;

    // The select list and joins of the sheet list; the search panel adds its filter.
    static QStringList SalesheetSelectLines();
    static const QStringList& SalesheetItemSelectLines();

    // Components, in declaration order.
    db::Query* SalesheetZQ;
    db::DataSource* SalesheetDS;
    QVector<QPixmap> ImageList;
    db::Query* SalesheetItemZQ;
    db::DataSource* SalesheetItemDS;
    db::Query* ConstraintZQ;
    db::DataSource* ConstraintDS;
    db::Query* MaterialZQ;
    db::DataSource* MaterialDS;
    db::MemDataSet* SaleSheetDocumentItemCDS;
    db::MemDataSet* SaleSheetWorkErrandCDS;
    db::Query* SubitemsZQ;
    db::DataSource* SubitemsDS;
    db::MemDataSet* SaleSheetDocumentCDS;
    db::Query* ErrandZQ;
    db::Query* ErrandItemZQ;

    // Field objects, named after query and column.
    db::Field *SalesheetZQsalesheetid, *SalesheetZQdocumentdate, *SalesheetZQpartnerid, *SalesheetZQuserid,
        *SalesheetZQcomment, *SalesheetZQdocname, *SalesheetZQpartnername, *SalesheetZQpartneraddress,
        *SalesheetZQpartnerzip, *SalesheetZQpartnercity, *SalesheetZQpartnercode, *SalesheetZQpartnernumber,
        *SalesheetZQpartneremail, *SalesheetZQresponsibleperson, *SalesheetZQadvpayment, *SalesheetZQstatus,
        *SalesheetZQclosedbyperson, *SalesheetZQclosedby;
    db::Field *SalesheetItemZQsalesheetitemid, *SalesheetItemZQsalesheetid, *SalesheetItemZQwidth,
        *SalesheetItemZQheight, *SalesheetItemZQquantity, *SalesheetItemZQproductid, *SalesheetItemZQprice,
        *SalesheetItemZQdescription, *SalesheetItemZQproductname, *SalesheetItemZQarea, *SalesheetItemZQprice2,
        *SalesheetItemZQcolor, *SalesheetItemZQtax, *SalesheetItemZQtaxedprice;
    db::Field *ConstraintZQproductid, *ConstraintZQwidth, *ConstraintZQheight, *ConstraintZQarea, *ConstraintZQname;
    db::Field *MaterialZQsalesheetitemmaterialid, *MaterialZQparentid, *MaterialZQproductid, *MaterialZQformula,
        *MaterialZQmaterialname, *MaterialZQask, *MaterialZQcomment;
    db::Field *SubitemsZQsalesheetsubitemid, *SubitemsZQparentid, *SubitemsZQproductid, *SubitemsZQquantity,
        *SubitemsZQproductname, *SubitemsZQsalesheetid, *SubitemsZQformulaid;
    db::Field *ErrandZQerrandid, *ErrandZQparentid, *ErrandZQcomment, *ErrandZQdescription, *ErrandZQerranddate,
        *ErrandZQerrandtype, *ErrandZQnumber, *ErrandZQstatus, *ErrandZQuserid;
    db::Field *ErrandItemZQerranditemid, *ErrandItemZQerrandid, *ErrandItemZQerranditemtype, *ErrandItemZQproductid,
        *ErrandItemZQquantity, *ErrandItemZQproductname;

    // Creation, validation, items of the current sheet.
    void DataModuleCreate() override;
    void CreateFieldValidations() override;
    bool TestDocNameUnique(const db::Field& field) const;
    void DocumentItemsOpen();

    // Life cycle and rights.
    void SalesheetZQNewRecord(db::DataSet& ds);
    void SalesheetZQBeforeDelete(db::DataSet& ds);
    void SalesheetZQstatusGetText(const db::Field& field, QString& text, bool displayText) const;
    bool Can(const QString& moduleCode, const QString& right);
    // The status of the current sheet as it was read; none when no sheet is
    // shown or its code is not one of the three.
    std::optional<SheetStatus> CurrentStatus() const;
    // Whether the current sheet's header and items may be edited: an open
    // sheet, or one whose status is not set yet.
    bool CurrentSheetEditable() const;
    // Raises unless the stored status of the sheet is open, and holds it open
    // until the caller's transaction ends: items of a sheet taken over or
    // closed change by no path. A refusal shows the current sheet as stored,
    // so that a form locks itself.
    void RequireOpenSheet(const QVariant& sheetId);

    // The status changes of the current sheet, as the detail form's status
    // actions and the `vindra sheet` commands make them. Each answers whether
    // it changed the sheet; a refused right has been shown by Can. A sheet
    // whose status does not allow the change is refused with an error. Each
    // checks and changes the stored status in one statement, so that two
    // workstations cannot both move it: when another one has moved it
    // meanwhile, nothing is written, the sheet shows its stored state again
    // and the refusal says so. Pending changes are saved first.
    bool TakeOver();
    // The sheet goes into editing before the checks: a refused return leaves
    // it there until the user applies or cancels.
    bool ReturnToOpen();
    // MakeErrand and the closed status, written together or not at all; false
    // also when no errand could be made (MakeErrand has said why).
    bool CloseWithErrand();
    // The number of the work order CloseWithErrand wrote last.
    QString MadeErrandNumber;

    // What the forms offer and show, read and stored here so that no form
    // holds a statement or a settings key of its own.
    // The products that have a constraint, by name.
    QVector<TConstrainedProduct> ConstrainedProducts() const;
    qint32 StoredWarehouseID() const;
    // Stores the module's warehouse, then takes it as the current one.
    void StoreWarehouse(qint32 warehouseId);
    // Empty for a warehouse that no longer exists.
    QString WarehouseName(qint32 warehouseId) const;
    QStringList ColorPresets() const;
    void StoreColorPresets(const QStringList& presets);
    // Makes the sheet of this number the current one, looking among all
    // sheets when the list does not hold it; false when there is none.
    bool LocateSheet(const QString& number);

    // Numbering and options.
    QString GetDocNum(const QDate& date);
    void LoadOptions();
    void UnLoadOptions();
    int GetDocCount(QChar periodLetter, const QDate& date);
    QString GetErrandNum(const QString& errandType, const QDate& date);
    int GetErrandCount(QChar periodLetter, const QString& errandType, const QDate& date);

    // The formula language.
    double ComputeFormula(const QString& formula, double width, double height, double area, double quantity) const;
    QString ParseUpperCommand(const QString& text, double width, double height, double area, double quantity) const;
    QString ParseCustRoundCommand(const QString& text, double width, double height, double area, double quantity) const;
    QString ParseRangesCommand(const QString& text, double width, double height, double area, double quantity) const;

    // Constraints and item calculations.
    double GetArea(double width, double height) const;
    int FindConstraintID(qint32 productId) const;
    void FixItemConstraint(const TItemConstraint& constraint);
    void SalesheetItemZQCalcFields(db::DataSet& ds);
    double CalculateMaterialValue();
    void ConstraintZQNewRecord(db::DataSet& ds);
    void ConstraintZQBeforeDelete(db::DataSet& ds);

    // Materials, sub-items and totals.
    void MaterialZQNewRecord(db::DataSet& ds);
    QString GetItemMaterialsFormula(qint32 parentProductId, qint32 materialProductId);
    void SetItemMaterialsFormula(qint32 parentProductId, qint32 materialProductId, const QString& formula);
    void PrepareSubitems();
    void SalesheetZQAfterPost(db::DataSet& ds);
    void SalesheetItemZQAfterPost(db::DataSet& ds);
    void SalesheetItemZQBeforeDelete(db::DataSet& ds);
    void SalesheetItemZQAfterDelete(db::DataSet& ds);
    // The products chosen for the ask materials, by material id, given ahead
    // (by a command): with them no chooser is shown.
    using MaterialChoices = QHash<qint64, qint32>;
    void AddSubItems(qint32 itemId, const MaterialChoices* choices = nullptr);
    void RemoveSubItems(qint32 itemId);
    void ForceDetailSumRefresh();

    // Items as the detail form adds them: appended to the current sheet and
    // posted, 100 x 100 cm with withDefaultSize and 0 x 0 without.
    void AddDocumentItem(const host::TProductDesc& product, bool withDefaultSize);
    // As from the menu of constrained products: a pending new item is dropped,
    // the product added at 0 x 0 and expanded into its materials.
    void ChangeDocumentItem(const host::TProductDesc& product, const MaterialChoices* choices = nullptr);

    // Errands and printing. MakeErrand answers whether an errand was written.
    bool MakeErrand();
    void PrepareZakljucnicaPrint();
    void PrepareWorkOrderPrint();

    // Cached settings and state, read by the forms.
    QString DocNumFormat;
    QString ErrNumFormat;
    bool InItemCalc = false;
    QPointer<QWidget> DetailWindow;
    double TotalAmount = std::numeric_limits<double>::quiet_NaN();
    double AmountDue = std::numeric_limits<double>::quiet_NaN();
    double TotalWithTax = std::numeric_limits<double>::quiet_NaN();
    qint32 WarehouseID = 0;

private:
    void createComponents();
    void wireEvents();

    // Numbering: the last number proposed, which a save numbers afresh when
    // another workstation has taken it meanwhile.
    bool HoldsProposedNumber() const;
    void RenumberTakenProposal();
    void PostSheet(const std::function<void()>& attempt);
    // Every number proposed for the sheet being made: a save that runs again
    // starts from the number as typed, which may be an earlier proposal.
    QSet<QString> m_proposedDocNames;

    // Status changes: one statement that moves the current sheet from one
    // status to the next only where it is still stored as `from`, changing the
    // columns of alsoSet with it; then the stored state is shown.
    bool ChangeStoredStatus(SheetStatus from, SheetStatus to, const db::Params& alsoSet = {},
                            const std::function<void()>& alongside = {});
    void ShowStoredSheet();

    // Errands: who makes it (asking for the services), and its rows.
    std::optional<host::TUserDesc> ErrandUser();
    void WriteErrand(const host::TUserDesc& user);
    void WriteErrandLines(db::Connection& c, qint32 errandId);

    // Items: the save of one, with everything it recomputes, in one transaction.
    void PostItem(const std::function<void()>& attempt);
    void ItemPostFailed();
    // RequireOpenSheet for the current item's sheet; a refusal drops what
    // was typed.
    void RequireOpenItems();
    bool m_itemWriteBegun = false;
    // The sheet whose items the items dataset shows (its parameter), which a
    // new sheet's first save sets.
    qint64 ItemsSheetId() const;
    bool m_itemsOfNewSheet = false;

    // Pricing: one read of a sheet's material values serves an operation that
    // goes through all of its items; null outside such an operation.
    class MaterialValuesScope;
    void StoreShownPrices();
    SheetMaterialValues* m_materialValues = nullptr;
    FormulaResultCache m_formulaResults;
};

// The window message that asks the open detail form to show the totals again
// and lock or unlock itself.
inline constexpr int WM_SALESHEET_REFRESH = 1024 + 50;

// The module-wide instance, created when the module is loaded.
extern TSalesheetDM* SalesheetDM;
// The product constraints, filled by LoadOptions and emptied by UnLoadOptions.
extern TItemConstraintList ItemConstraints;
