#include "commands/SheetSession.h"

#include "data/SalesheetDMUnit.h"
#include "db/Error.h"

SheetSession::SheetSession(TSalesheetDM& dm) : m_dm(dm)
{
    if (!m_dm.connected())
        throw db::Error(QStringLiteral("Nema veze sa bazom."));
    m_dm.LoadOptions();
}

SheetSession::~SheetSession()
{
    m_dm.SubitemsZQ->close();
    m_dm.SalesheetItemZQ->close();
    m_dm.SalesheetZQ->close();
    m_dm.SalesheetZQ->setSql(TSalesheetDM::SalesheetSelectLines());
    m_dm.UnLoadOptions();
}

void SheetSession::open(const QString& number)
{
    m_number = number;
    db::Query& sheets = *m_dm.SalesheetZQ;
    sheets.close();
    sheets.setConnection(m_dm.connection());
    sheets.setFirstPiece(0);
    sheets.clearParams();
    sheets.setSql(TSalesheetDM::SalesheetSelectLines() << QStringLiteral("WHERE s.docname = :docname"));
    sheets.setParam(QStringLiteral("docname"), number);
    sheets.open();
    if (!sheets.locate(QStringLiteral("docname"), number))
        throw db::Error(QStringLiteral("Zaključnica broj „%1“ ne postoji.").arg(number));
    m_dm.DocumentItemsOpen();
    m_dm.ForceDetailSumRefresh();
}

void SheetSession::openEmpty()
{
    db::Query& sheets = *m_dm.SalesheetZQ;
    sheets.close();
    sheets.setConnection(m_dm.connection());
    sheets.setFirstPiece(0);
    sheets.clearParams();
    sheets.setSql(TSalesheetDM::SalesheetSelectLines() << QStringLiteral("WHERE 1 = 0"));
    sheets.open();
}

void SheetSession::locateItem(qint32 itemId)
{
    if (!m_dm.SalesheetItemZQ->locate(QStringLiteral("salesheetitemid"), itemId))
        throw db::Error(QStringLiteral("Zaključnica „%1“ nema stavku %2.").arg(m_number).arg(itemId));
}
