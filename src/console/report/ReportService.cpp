#include "console/report/ReportService.h"

#include "console/report/ReportEngine.h"

namespace console {

std::unique_ptr<host::TReportEngine> ReportService::CreateReportEngine(QWidget* owner)
{
    return std::make_unique<ReportEngine>(owner, m_connection);
}

std::unique_ptr<host::TReportEngine> ReportService::CreatePdfReportEngine(const QString& pdfPath)
{
    return std::make_unique<ReportEngine>(nullptr, m_connection, pdfPath);
}

} // namespace console
