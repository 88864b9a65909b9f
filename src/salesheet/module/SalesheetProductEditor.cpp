#include "module/SalesheetProductEditor.h"

#include "data/CuttingStore.h"
#include "data/SalesheetDMUnit.h"
#include "db/Error.h"
#include "host/HostTexts.h"
#include "host/TDBIniFile.h"
#include "data/GlobalConsole.h"
#include "module/SalesheetConnect.h"
#include "resources/SalesheetResourceString.h"
#include "ui/CuttingStockDialog.h"
#include "ui/SalesheetConstraintUnit.h"
#include "ui/SalesheetMaterialEditorUnit.h"

#include <QSqlQuery>

namespace {

// So many document numbers name a use well enough; the rest are counted.
constexpr int kNamedDocuments = 10;

db::Connection& connection()
{
    if (!ConnectSalesheetDM(GlobalConsole.get()) || !SalesheetDM->connection())
        throw db::Error(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_SECURITY_NAME));
    return *SalesheetDM->connection();
}

void openIfClosed(db::Query& query)
{
    if (query.isActive())
        return;
    query.setConnection(SalesheetDM->connection());
    query.open();
}

// "caption: a, b, c (i još 4)" from the first column of the rows; empty when
// there are none.
QString listed(const QString& caption, QSqlQuery q)
{
    QStringList names;
    int more = 0;
    while (q.next()) {
        if (names.size() < kNamedDocuments)
            names << q.value(0).toString();
        else
            ++more;
    }
    if (names.isEmpty())
        return {};
    QString text = caption + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    if (more > 0)
        text += QStringLiteral(" (i još %1)").arg(more);
    return text;
}

void addLine(QStringList& lines, const QString& line)
{
    if (!line.isEmpty())
        lines << line;
}

// The constraint query on the product's row; false when it has none.
bool locateConstraint(qint32 productId)
{
    db::Query& constraints = *SalesheetDM->ConstraintZQ;
    openIfClosed(constraints);
    constraints.checkBrowseMode();
    if (constraints.locate(QStringLiteral("productid"), productId))
        return true;
    constraints.refresh();
    return constraints.locate(QStringLiteral("productid"), productId);
}

void dropConstraint(db::Connection& c, qint32 productId)
{
    c.execute(QStringLiteral("DELETE FROM salesheetitemmaterial WHERE parentid = :id"), {{QStringLiteral("id"), productId}});
    c.execute(QStringLiteral("DELETE FROM salesheetitemconstraint WHERE productid = :id"), {{QStringLiteral("id"), productId}});
}

void refreshConstraints()
{
    if (SalesheetDM->ConstraintZQ->isActive())
        SalesheetDM->ConstraintZQ->refresh();
}

} // namespace

bool TSalesheetProductEditor::HasConstraint(qint32 productId)
{
    const QVariant n = connection().scalar(
        QStringLiteral("SELECT COUNT(*) FROM salesheetitemconstraint WHERE productid = :id"), {{QStringLiteral("id"), productId}});
    return n.toLongLong() > 0;
}

int TSalesheetProductEditor::MaterialCount(qint32 productId)
{
    return connection()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM salesheetitemmaterial WHERE parentid = :id"), {{QStringLiteral("id"), productId}})
        .toInt();
}

void TSalesheetProductEditor::SetConstraint(qint32 productId, bool on)
{
    db::Connection& c = connection();
    if (on == HasConstraint(productId))
        return;
    {
        db::Connection::Transaction tx(c);
        if (on) {
            c.execute(QStringLiteral("INSERT INTO salesheetitemconstraint (productid) VALUES (:id)"),
                      {{QStringLiteral("id"), productId}});
        } else {
            // The materials belong to the constraint: without it no item is expanded into them.
            dropConstraint(c, productId);
        }
        tx.commit();
    }
    refreshConstraints();
}

void TSalesheetProductEditor::EditConstraint(qint32 productId, QWidget* parent)
{
    connection();
    if (!locateConstraint(productId)) {
        SetConstraint(productId, true);
        if (!locateConstraint(productId))
            throw db::Error(QStringLiteral("Ograničenje proizvoda nije pronađeno."));
    }
    TConstraintsFrm dialog(parent);
    dialog.exec();
}

void TSalesheetProductEditor::EditMaterials(qint32 productId, QWidget* parent)
{
    connection();
    // A new material takes its parent from the current constraint.
    if (!locateConstraint(productId))
        throw db::Error(QStringLiteral("Materijali se zadaju proizvodu koji ima ograničenje: "
                                       "uključite „Površina puta količina“ pa pokušajte ponovo."));
    TConstraintsFrm constraints(parent);
    constraints.EditButtonClick();
}

QString TSalesheetProductEditor::CuttingSummary(qint32 productId)
{
    return CuttingStore(connection()).summary(productId);
}

void TSalesheetProductEditor::EditCutting(qint32 productId, const QString& productName, QWidget* parent)
{
    CuttingStockDialog dialog(connection(), productId, productName, parent);
    dialog.exec();
}

void TSalesheetProductEditor::ForgetProduct(qint32 productId)
{
    db::Connection& c = connection();
    db::Connection::Transaction tx(c);
    CuttingStore(c).removeSettings(productId);
    dropConstraint(c, productId);
    tx.commit();
}

QStringList TSalesheetProductEditor::RecordUsage(Table table, qint64 id)
{
    db::Connection& c = connection();
    const db::Params params{{QStringLiteral("id"), id}};
    const QString sheets = QStringLiteral("Zaključnice");
    QStringList lines;
    switch (table) {
    case Table::Partner:
        addLine(lines, listed(sheets, c.exec(QStringLiteral("SELECT docname FROM salesheet WHERE partnerid = :id "
                                                            "ORDER BY documentdate, salesheetid"),
                                             params)));
        break;
    case Table::Product:
        addLine(lines, listed(sheets, c.exec(QStringLiteral("SELECT DISTINCT s.docname, s.documentdate, s.salesheetid "
                                                            "FROM salesheet AS s WHERE s.salesheetid IN "
                                                            "(SELECT salesheetid FROM salesheetitem WHERE productid = :id "
                                                            "UNION SELECT salesheetid FROM salesheetsubitem WHERE productid = :id) "
                                                            "ORDER BY s.documentdate, s.salesheetid"),
                                             {{QStringLiteral("id"), id}})));
        addLine(lines, listed(QStringLiteral("Materijal proizvoda"),
                              c.exec(QStringLiteral("SELECT DISTINCT p.name FROM salesheetitemmaterial AS m "
                                                    "JOIN product AS p ON p.productid = m.parentid "
                                                    "WHERE m.productid = :id AND m.parentid <> :id ORDER BY p.name"),
                                     params)));
        break;
    case Table::Warehouse:
        if (host::TDBIniFile(c).ReadInteger(QStringLiteral("Salesheet"), QStringLiteral("Warehouse"), 0) == id)
            lines << QStringLiteral("Podešavanja modula „%1“: magacin zaključnica").arg(_SALESHEET_MOD_NAME);
        break;
    case Table::User:
        addLine(lines, listed(sheets, c.exec(QStringLiteral("SELECT docname FROM salesheet WHERE userid = :id OR closedby = :id "
                                                            "ORDER BY documentdate, salesheetid"),
                                             params)));
        break;
    }
    return lines;
}
