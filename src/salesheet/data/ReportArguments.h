#pragma once

#include <QString>
#include <QStringList>

class TSalesheetDM;

namespace host {
class TReportEngine;
}

// The texts handed to the report engine beside the print datasets: read from
// the header row just prepared, the sheet's advance payment, and the amount
// due worked out from the printed lines, so that it always agrees with them. The print actions and `vindra print` both go through
// it, so that a sheet prints the same from either.
class ReportArguments {
public:
    // Reads the prepared SaleSheetDocumentCDS and the current sheet.
    explicit ReportArguments(const TSalesheetDM& dm);

    QString Title;          // the caption, one space, the sheet's number
    QString Date;           // dd.mm.yyyy
    QString AdvPayment;     // 0.00; no advance gives 0.00
    QString AmountDue;      // 0.00; the printed lines' total with tax less the advance
    QString PartnerName, PartnerAddress, PartnerZip, PartnerCity, PartnerCode, PartnerNumber, PartnerEmail;

    // The texts of each call in the order the call takes them.
    QStringList DocumentReportTexts() const;
    QStringList WorkErrandReportTexts() const;
};

// Prepares the print datasets of the current sheet and makes the report call,
// as the detail form's print buttons do. The work order names the errand made
// from the sheet, once there is one.
void PrintSaleSheetDocument(TSalesheetDM& dm, host::TReportEngine& engine);
void PrintSaleSheetWorkErrand(TSalesheetDM& dm, host::TReportEngine& engine);
