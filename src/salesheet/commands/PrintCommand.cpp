#include "commands/PrintCommand.h"

#include "commands/CommandMessages.h"
#include "data/ReportArguments.h"
#include "data/SalesheetDMUnit.h"
#include "host/HostTexts.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"

#include <QTextStream>

namespace {

int usage(QTextStream& err)
{
    err << "usage: vindra print NUMBER [--database URL] [--work-order] --pdf FILE\n";
    err.flush();
    return 2;
}

// What a detail form holds while it is open, held for the time of the
// command: the options with the constraints, and the sheet with its items.
// All of it is let go on every exit.
class OpenSheet {
public:
    explicit OpenSheet(TSalesheetDM& dm) : m_dm(dm) { m_dm.LoadOptions(); }
    ~OpenSheet()
    {
        m_dm.SalesheetItemZQ->close();
        m_dm.SalesheetZQ->close();
        m_dm.SalesheetZQ->setSql(TSalesheetDM::SalesheetSelectLines());
        m_dm.UnLoadOptions();
    }
    OpenSheet(const OpenSheet&) = delete;
    OpenSheet& operator=(const OpenSheet&) = delete;

    // Opens the sheet list over that number; false when no sheet has it.
    bool locate(const QString& number)
    {
        db::Query& sheets = *m_dm.SalesheetZQ;
        sheets.close();
        sheets.setConnection(m_dm.connection());
        sheets.setSql(TSalesheetDM::SalesheetSelectLines() << QStringLiteral("WHERE s.docname = :docname"));
        sheets.setParam(QStringLiteral("docname"), number);
        sheets.open();
        if (!sheets.locate(QStringLiteral("docname"), number))
            return false;
        m_dm.DocumentItemsOpen();
        m_dm.ForceDetailSumRefresh();
        return true;
    }

private:
    TSalesheetDM& m_dm;
};

} // namespace

int runPrintCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString number, pdf;
    bool workOrder = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--work-order"))
            workOrder = true;
        else if (a == QLatin1String("--pdf") && i + 1 < args.size())
            pdf = args[++i];
        else if (a.startsWith(QLatin1String("--pdf=")))
            pdf = a.mid(6);
        else if (!a.startsWith(QLatin1Char('-')) && number.isNull())
            number = a;
        else
            return usage(err);
    }
    if (number.isEmpty() || pdf.isEmpty())
        return usage(err);
    if (!SalesheetDM || !SalesheetDM->connected())
        return refuse(err, QStringLiteral("Nema veze sa bazom."));

    host::ComPtr<host::IReportService> reports;
    if (!GlobalConsole || !GlobalConsole->GetService(reports))
        return refuse(err, host::_CMN_NO_MODULE.arg(QStringLiteral("Izveštaji")));

    OpenSheet sheet(*SalesheetDM);
    if (!sheet.locate(number))
        return refuse(err, QStringLiteral("Zaključnica broj „%1“ ne postoji.").arg(number));
    const std::unique_ptr<host::TReportEngine> engine = reports->CreatePdfReportEngine(pdf);
    if (workOrder)
        PrintSaleSheetWorkErrand(*SalesheetDM, *engine);
    else
        PrintSaleSheetDocument(*SalesheetDM, *engine);
    out << pdf << '\n';
    out.flush();
    return 0;
}
