#include "data/ReportArguments.h"

#include "data/SalesheetDMUnit.h"
#include "host/TReportEngine.h"
#include "resources/SalesheetResourceString.h"

#include <cmath>

namespace {

QString money(double v)
{
    // A total that is not available prints as nothing rather than as "nan".
    return std::isnan(v) ? QString() : db::formatNumber(v, QStringLiteral("0.00"));
}

} // namespace

ReportArguments::ReportArguments(const TSalesheetDM& dm)
{
    const db::DataSet& doc = *dm.SaleSheetDocumentCDS;
    const auto header = [&doc](const char* name) { return doc.field(QString::fromLatin1(name)).asString(); };
    Title = _SALESHEET_PRN_CAP + QLatin1Char(' ') + header("OtpremnicaName");
    Date = doc.field(QStringLiteral("OtpremnicaDatum")).asDate().toString(QStringLiteral("dd.MM.yyyy"));
    AdvPayment = money(dm.SalesheetZQadvpayment->asDouble());
    AmountDue = money(dm.AmountDue);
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
    const ReportArguments a(dm);
    engine.ExecuteSaleSheetWorkErrandReport(*dm.SaleSheetDocumentCDS, *dm.SaleSheetDocumentItemCDS,
                                            *dm.SaleSheetWorkErrandCDS, *dm.SalesheetZQ, a.Title, a.Date,
                                            a.PartnerName, a.PartnerAddress, a.PartnerZip, a.PartnerCity,
                                            a.PartnerCode, a.PartnerNumber, a.PartnerEmail);
}
