#pragma once

#include "host/Services.h"

namespace console {

// The host's report service: report engines over the program's connection
// (for the company block), for the preview or for a PDF file.
class ReportService : public host::TInterfacedObject<host::IReportService> {
public:
    explicit ReportService(db::Connection* connection) : m_connection(connection) {}

    std::unique_ptr<host::TReportEngine> CreateReportEngine(QWidget* owner) override;
    std::unique_ptr<host::TReportEngine> CreatePdfReportEngine(const QString& pdfPath) override;

private:
    db::Connection* m_connection;
};

} // namespace console
