#pragma once

#include "host/Services.h"

#include <QStringList>
#include <QVector>
#include <memory>

class QWidget;

// A report service for tests: its engines draw nothing and record every report
// call, with its text arguments and what its datasets held at that moment.
class FakeReportService : public host::TInterfacedObject<host::IReportService> {
public:
    struct Call {
        QString report;                       // "document" or "workErrand"
        QVector<const db::DataSet*> dataSets; // in the order of the call
        QVector<int> recordCounts;            // of those datasets, when called
        QStringList texts;                    // the text arguments, in order
        QWidget* owner = nullptr;             // the engine's owner
    };

    std::unique_ptr<host::TReportEngine> CreateReportEngine(QWidget* owner) override;
    std::unique_ptr<host::TReportEngine> CreatePdfReportEngine(const QString& pdfPath) override;

    const QVector<Call>& calls() const { return m_calls; }
    int enginesCreated() const { return m_created; }
    // Engines not freed yet.
    int enginesAlive() const { return m_alive; }

private:
    friend class FakeReportEngine;
    QVector<Call> m_calls;
    int m_created = 0;
    int m_alive = 0;
};
