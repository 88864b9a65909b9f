#pragma once

#include "host/HostExport.h"

#include <QString>

namespace db {
class DataSet;
}

namespace host {

// The host's report engine, made by IReportService for one print job. The
// datasets are read from their first record on; the texts are printed as given.
class VINDRA_HOST_EXPORT TReportEngine {
public:
    virtual ~TReportEngine() = default;

    virtual void ExecuteSaleSheetDocumentReport(db::DataSet& doc, db::DataSet& items, db::DataSet& sheet,
                                                const QString& title, const QString& date,
                                                const QString& advPayment, const QString& amountDue,
                                                const QString& partnerName, const QString& partnerAddress,
                                                const QString& partnerZip, const QString& partnerCity,
                                                const QString& partnerCode, const QString& partnerNumber,
                                                const QString& partnerEmail) = 0;

    virtual void ExecuteSaleSheetWorkErrandReport(db::DataSet& doc, db::DataSet& items, db::DataSet& workErrand,
                                                  db::DataSet& sheet, const QString& title, const QString& date,
                                                  const QString& partnerName, const QString& partnerAddress,
                                                  const QString& partnerZip, const QString& partnerCity,
                                                  const QString& partnerCode, const QString& partnerNumber,
                                                  const QString& partnerEmail) = 0;
};

} // namespace host
