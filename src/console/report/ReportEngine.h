#pragma once

#include "host/TReportEngine.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace db {
class Connection;
}

namespace console {

class ReportPaginator;

// The host's report engine: lays both documents of a sales sheet out on A4
// pages. Without a PDF path each call opens a print preview (owned by the
// owner widget) from which the user prints or saves a PDF; with one it writes
// the PDF file directly. The connection gives the company block; without it
// the block shows a placeholder.
class ReportEngine : public host::TReportEngine {
public:
    ReportEngine(QWidget* owner, db::Connection* connection, QString pdfPath = {});

    void ExecuteSaleSheetDocumentReport(db::DataSet& doc, db::DataSet& items, db::DataSet& sheet,
                                        const QString& title, const QString& date,
                                        const QString& advPayment, const QString& amountDue,
                                        const QString& partnerName, const QString& partnerAddress,
                                        const QString& partnerZip, const QString& partnerCity,
                                        const QString& partnerCode, const QString& partnerNumber,
                                        const QString& partnerEmail) override;

    void ExecuteSaleSheetWorkErrandReport(db::DataSet& doc, db::DataSet& items, db::DataSet& workErrand,
                                          db::DataSet& sheet, const QString& title, const QString& date,
                                          const QString& partnerName, const QString& partnerAddress,
                                          const QString& partnerZip, const QString& partnerCity,
                                          const QString& partnerCode, const QString& partnerNumber,
                                          const QString& partnerEmail) override;

    // Pages of the last report written to the PDF file (0 before any).
    int pageCount() const { return m_pages; }

private:
    // Writes the PDF or shows the preview; raises db::Error when the file
    // cannot be written.
    void output(ReportPaginator& report, const QString& title);

    QPointer<QWidget> m_owner;
    db::Connection* m_connection;
    QString m_pdfPath;
    int m_pages = 0;
};

} // namespace console
