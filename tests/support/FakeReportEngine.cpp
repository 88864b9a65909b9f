#include "support/FakeReportEngine.h"

#include "db/DataSet.h"

#include <initializer_list>

class FakeReportEngine : public host::TReportEngine {
public:
    FakeReportEngine(FakeReportService& service, QWidget* owner) : m_service(service), m_owner(owner)
    {
        ++m_service.m_created;
        ++m_service.m_alive;
    }
    ~FakeReportEngine() override { --m_service.m_alive; }

    void ExecuteSaleSheetDocumentReport(db::DataSet& doc, db::DataSet& items, db::DataSet& sheet, const QString& title,
                                        const QString& date, const QString& advPayment, const QString& amountDue,
                                        const QString& partnerName, const QString& partnerAddress,
                                        const QString& partnerZip, const QString& partnerCity,
                                        const QString& partnerCode, const QString& partnerNumber,
                                        const QString& partnerEmail) override
    {
        record(QStringLiteral("document"), {&doc, &items, &sheet},
               {title, date, advPayment, amountDue, partnerName, partnerAddress, partnerZip, partnerCity, partnerCode,
                partnerNumber, partnerEmail});
    }

    void ExecuteSaleSheetWorkErrandReport(db::DataSet& doc, db::DataSet& items, db::DataSet& workErrand,
                                          db::DataSet& sheet, const QString& title, const QString& date,
                                          const QString& partnerName, const QString& partnerAddress,
                                          const QString& partnerZip, const QString& partnerCity,
                                          const QString& partnerCode, const QString& partnerNumber,
                                          const QString& partnerEmail) override
    {
        record(QStringLiteral("workErrand"), {&doc, &items, &workErrand, &sheet},
               {title, date, partnerName, partnerAddress, partnerZip, partnerCity, partnerCode, partnerNumber,
                partnerEmail});
    }

private:
    void record(const QString& report, std::initializer_list<const db::DataSet*> dataSets, const QStringList& texts)
    {
        FakeReportService::Call call;
        call.report = report;
        for (const db::DataSet* ds : dataSets) {
            call.dataSets << ds;
            call.recordCounts << ds->recordCount();
        }
        call.texts = texts;
        call.owner = m_owner;
        m_service.m_calls << call;
    }

    FakeReportService& m_service;
    QWidget* m_owner;
};

std::unique_ptr<host::TReportEngine> FakeReportService::CreateReportEngine(QWidget* owner)
{
    return std::make_unique<FakeReportEngine>(*this, owner);
}

std::unique_ptr<host::TReportEngine> FakeReportService::CreatePdfReportEngine(const QString&)
{
    return std::make_unique<FakeReportEngine>(*this, nullptr);
}
