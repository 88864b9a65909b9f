#include "console/report/ReportEngine.h"

#include "console/report/CompanyInfo.h"
#include "console/report/SaleSheetReports.h"
#include "db/Error.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace console {

namespace {

// Fine enough for print, coarse enough to keep the layout quick.
constexpr int pdfResolution = 300;

} // namespace

ReportEngine::ReportEngine(QWidget* owner, db::Connection* connection, QString pdfPath)
    : m_owner(owner), m_connection(connection), m_pdfPath(std::move(pdfPath))
{
}

void ReportEngine::ExecuteSaleSheetDocumentReport(db::DataSet& doc, db::DataSet& items, db::DataSet& sheet,
                                                  const QString& title, const QString& date, const QString& advPayment,
                                                  const QString& amountDue, const QString& partnerName,
                                                  const QString& partnerAddress, const QString& partnerZip,
                                                  const QString& partnerCity, const QString& partnerCode,
                                                  const QString& partnerNumber, const QString& partnerEmail)
{
    const SaleSheetReportTexts texts{title, date, advPayment, amountDue, partnerName, partnerAddress,
                                     partnerZip, partnerCity, partnerCode, partnerNumber, partnerEmail};
    ReportPaginator report = SaleSheetReports::document(CompanyInfo::load(m_connection), texts, doc, items, sheet);
    output(report, title);
}

void ReportEngine::ExecuteSaleSheetWorkErrandReport(db::DataSet& doc, db::DataSet& items, db::DataSet& workErrand,
                                                    db::DataSet& sheet, const QString& title, const QString& date,
                                                    const QString& partnerName, const QString& partnerAddress,
                                                    const QString& partnerZip, const QString& partnerCity,
                                                    const QString& partnerCode, const QString& partnerNumber,
                                                    const QString& partnerEmail)
{
    const SaleSheetReportTexts texts{title, date, QString(), QString(), partnerName, partnerAddress,
                                     partnerZip, partnerCity, partnerCode, partnerNumber, partnerEmail};
    ReportPaginator report =
        SaleSheetReports::workErrand(CompanyInfo::load(m_connection), texts, doc, items, workErrand, sheet);
    output(report, QStringLiteral("Radni nalog – ") + title);
}

void ReportEngine::output(ReportPaginator& report, const QString& title)
{
    if (!m_pdfPath.isEmpty()) {
        QPdfWriter writer(m_pdfPath);
        writer.setResolution(pdfResolution);
        writer.setPageLayout(reportPageLayout());
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Vindra"));
        m_pages = report.print(writer);
        if (m_pages == 0)
            throw db::Error(QStringLiteral("PDF datoteka „%1“ ne može da se zapiše.").arg(m_pdfPath));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(reportPageLayout());
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, m_owner);
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&report](QPrinter* target) { report.print(*target); });
    preview.exec();
}

} // namespace console
