#pragma once

#include "console/report/CompanyInfo.h"
#include "console/report/ReportPaginator.h"

namespace db {
class DataSet;
}

namespace console {

// The texts a report call hands over beside its datasets.
struct SaleSheetReportTexts {
    QString title;       // "Zaključnica-otpremnica" and the sheet's number
    QString date;        // dd.mm.yyyy
    QString advPayment;  // sales sheet only
    QString amountDue;   // sales sheet only
    QString partnerName, partnerAddress, partnerZip, partnerCity, partnerCode, partnerNumber, partnerEmail;
};

// The two documents printed from a sales sheet, as a shop hands them out:
// the sales sheet with its delivery note for the customer, and the work order
// for the workshop. Each answers the laid-out flow of its pages.
class SaleSheetReports {
public:
    // doc: the header row (ResponsiblePerson ...); items: one row per item
    // (Name, Width, Height, Quantity, Description, Area, Price, Price2, ID,
    // Color); sheet: the sheet query on the printed sheet (its comment).
    static ReportPaginator document(const CompanyInfo& company, const SaleSheetReportTexts& texts, db::DataSet& doc,
                                    db::DataSet& items, db::DataSet& sheet);
    // workErrand: the lines (Name, Quantity, ID of their item), consecutive per item.
    static ReportPaginator workErrand(const CompanyInfo& company, const SaleSheetReportTexts& texts, db::DataSet& doc,
                                      db::DataSet& items, db::DataSet& workErrand, db::DataSet& sheet);
};

} // namespace console
