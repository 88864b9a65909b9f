#include "console/io/RegisterFileActions.h"

#include "console/io/ImportPreviewDialog.h"
#include "console/io/RegisterColumns.h"
#include "console/registers/RegisterWindow.h"
#include "host/MessageBox.h"

#include <QAction>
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

void RegisterFileActions::addToRegister(RegisterWindow& window, const RegisterTable& table)
{
    QMenu* menu = window.menu();
    QAction* close = menu->actions().isEmpty() ? nullptr : menu->actions().back();
    auto* importAction = new QAction(QStringLiteral("&Uvoz..."), &window);
    importAction->setObjectName(QStringLiteral("importAction"));
    QObject::connect(importAction, &QAction::triggered, &window, [&window, &table] {
        if (ImportPreviewDialog::importInto(*window.context().connection, table, &window))
            window.reload();
    });
    auto* exportAction = new QAction(QStringLiteral("I&zvoz..."), &window);
    exportAction->setObjectName(QStringLiteral("exportAction"));
    QObject::connect(exportAction, &QAction::triggered, &window, [&window, &table] {
        const QVector<qint64> shown = window.shownIds();
        if (shown.isEmpty()) {
            host::ShowInfo(QStringLiteral("Pretraga ne prikazuje nijedan zapis, pa nema šta da se izveze."));
            return;
        }
        ImportPreviewDialog::exportFrom(*window.context().connection, table, &window, shown);
    });
    menu->insertAction(close, importAction);
    menu->insertAction(close, exportAction);
    menu->insertSeparator(close);
}

} // namespace console
