#include "console/io/RegisterFileActions.h"

#include "console/io/ImportPreviewDialog.h"

#include <QMenu>

namespace console {

RegisterFileActions::RegisterFileActions(db::Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
}

void RegisterFileActions::addTo(QMenu* fileMenu, QWidget* window)
{
    const QList<QAction*> existing = fileMenu->actions();
    QAction* before = existing.isEmpty() ? nullptr : existing.front();
    auto* importMenu = new QMenu(QStringLiteral("&Uvoz"), fileMenu);
    importMenu->setObjectName(QStringLiteral("importMenu"));
    auto* exportMenu = new QMenu(QStringLiteral("I&zvoz"), fileMenu);
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    for (const RegisterTable* table : {&RegisterTable::partners(), &RegisterTable::products()}) {
        const QString caption = table == &RegisterTable::partners() ? QStringLiteral("&Partneri...") : QStringLiteral("P&roizvodi...");
        importMenu->addAction(caption, this, [this, table, window] { ImportPreviewDialog::importInto(m_connection, *table, window); });
        exportMenu->addAction(caption, this, [this, table, window] { ImportPreviewDialog::exportFrom(m_connection, *table, window); });
    }
    fileMenu->insertMenu(before, importMenu);
    fileMenu->insertMenu(before, exportMenu);
    if (before)
        fileMenu->insertSeparator(before);
}

} // namespace console
