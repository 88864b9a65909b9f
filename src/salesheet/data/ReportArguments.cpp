#include "data/ReportArguments.h"

#include "data/SalesheetDMUnit.h"
#include "host/PrintedTotals.h"
#include "host/TReportEngine.h"
#include "resources/SalesheetResourceString.h"

#include <QSqlQuery>
#include <cmath>

namespace {

QString money(double v)
{
    // A total that is not available prints as nothing rather than as "nan".
    return std::isnan(v) ? QString() : db::formatNumber(v, QStringLiteral("0.00"));
}

// The amount due as the printed sheet works it out: its lines' amounts with
// tax, less the advance as printed.
QString printedAmountDue(const TSalesheetDM& dm)
{
    const db::DataSet& items = *dm.SaleSheetDocumentItemCDS;
    const int amount = items.field(QStringLiteral("Price2")).index();
    const int tax = items.field(QStringLiteral("Tax")).index();
    host::PrintedTotals totals;
    for (int r = 0; r < items.recordCount(); ++r)
        totals.addLine(items.valueAt(r, amount).toDouble(), items.valueAt(r, tax).toDouble());
    totals.setAdvance(dm.SalesheetZQadvpayment->asDouble());
    return host::PrintedTotals::text(totals.amountDue());
}

// The work order made from the sheet, named in the printed work order's
// heading. An errand knows its sheet only by the caption and number in its
// comment; the newest one counts.
void FindMadeErrand(TSalesheetDM& dm)
{
    db::MemDataSet& doc = *dm.SaleSheetDocumentCDS;
    const QString comment = _SALESHEET_PRN_CAP + QLatin1Char(' ') + doc.field(QStringLiteral("OtpremnicaName")).asString();
    QSqlQuery q = dm.connection()->exec(QStringLiteral("SELECT number, erranddate FROM errand WHERE errandtype = 'R' "
                                                       "AND comment = :comment ORDER BY errandid DESC"),
                                        {{QStringLiteral("comment"), comment}});
    if (!q.next())
        return;
    doc.edit();
    doc.field(QStringLiteral("ErrandNumber")).setValue(q.value(0).toString());
    doc.field(QStringLiteral("ErrandDate")).setValue(q.value(1).toDate());
    doc.post();
}

} // namespace

ReportArguments::ReportArguments(const TSalesheetDM& dm)
{
    const db::DataSet& doc = *dm.SaleSheetDocumentCDS;
    const auto header = [&doc](const char* name) { return doc.field(QString::fromLatin1(name)).asString(); };
    Title = _SALESHEET_PRN_CAP + QLatin1Char(' ') + header("OtpremnicaName");
    Date = doc.field(QStringLiteral("OtpremnicaDatum")).asDate().toString(QStringLiteral("dd.MM.yyyy"));
    AdvPayment = money(dm.SalesheetZQadvpayment->asDouble());
    AmountDue = printedAmountDue(dm);
    PartnerName = header("PartnerName");
    PartnerAddress = header("PartnerAddress");
    PartnerZip = header("PartnerZip");
    PartnerCity = header("PartnerCity");
    PartnerCode = header("PartnerCode");
    PartnerNumber = header("PartnerNumber");
    PartnerEmail = header("PartnerEmail");
}

QStringList ReportArguments::DocumentReportTexts() const
{
    return {Title, Date, AdvPayment, AmountDue, PartnerName, PartnerAddress, PartnerZip,
            PartnerCity, PartnerCode, PartnerNumber, PartnerEmail};
}

QStringList ReportArguments::WorkErrandReportTexts() const
{
    return {Title, Date, PartnerName, PartnerAddress, PartnerZip, PartnerCity, PartnerCode, PartnerNumber, PartnerEmail};
}

void PrintSaleSheetDocument(TSalesheetDM& dm, host::TReportEngine& engine)
{
    dm.PrepareZakljucnicaPrint();
    const ReportArguments a(dm);
    engine.ExecuteSaleSheetDocumentReport(*dm.SaleSheetDocumentCDS, *dm.SaleSheetDocumentItemCDS, *dm.SalesheetZQ,
                                          a.Title, a.Date, a.AdvPayment, a.AmountDue, a.PartnerName, a.PartnerAddress,
                                          a.PartnerZip, a.PartnerCity, a.PartnerCode, a.PartnerNumber, a.PartnerEmail);
}

void PrintSaleSheetWorkErrand(TSalesheetDM& dm, host::TReportEngine& engine)
{
    dm.PrepareWorkOrderPrint();
    if (dm.connection())
        FindMadeErrand(dm);
    const ReportArguments a(dm);
    engine.ExecuteSaleSheetWorkErrandReport(*dm.SaleSheetDocumentCDS, *dm.SaleSheetDocumentItemCDS,
                                            *dm.SaleSheetWorkErrandCDS, *dm.SalesheetZQ, a.Title, a.Date,
                                            a.PartnerName, a.PartnerAddress, a.PartnerZip, a.PartnerCity,
                                            a.PartnerCode, a.PartnerNumber, a.PartnerEmail);
}
