#include "data/SalesheetDMUnit.h"

#include "host/HostTexts.h"
#include "host/MessageBox.h"
#include "host/Services.h"
#include "data/GlobalConsole.h"
#include "pricing/ProductChooser.h"
#include "data/DMConnection.h"
#include "pricing/KeyedColumnUpdate.h"
#include "data/MaterialValuesScope.h"
#include "resources/SalesheetResourceString.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Bound controls stay still while an operation moves the cursor of a dataset,
// and the dataset is back on the record it started from when the operation
// ends, also when it fails.
class CursorGuard {
public:
    explicit CursorGuard(db::DataSet& ds) : m_ds(ds), m_bookmark(ds.bookmark()) { m_ds.disableControls(); }
    ~CursorGuard()
    {
        try {
            if (m_ds.isActive() && m_ds.bookmarkValid(m_bookmark))
                m_ds.gotoBookmark(m_bookmark);
        } catch (const db::Error&) {
            // Only a record being edited can refuse the move, and none is while
            // the cursor is ours; the controls come back in any case.
        }
        m_ds.enableControls();
    }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    db::DataSet& m_ds;
    db::DataSet::Bookmark m_bookmark;
};

// Where each item of the items dataset stands, by its id.
QHash<qint64, int> ItemRows(const db::DataSet& items, const db::Field& idField)
{
    QHash<qint64, int> rows;
    rows.reserve(items.recordCount());
    for (int r = 0; r < items.recordCount(); ++r) {
        const QVariant id = items.valueAt(r, idField.index());
        if (!id.isNull())
            rows.insert(id.toLongLong(), r);
    }
    return rows;
}

// A material of a product as an item of it is expanded.
struct Material {
    qint64 id;
    QVariant productId;
    QString formula;
    bool ask;
    QString comment;
};

// A sub-item of the sheet with the formula of its material, as read for recomputation.
struct SheetSubitem {
    qint64 id;
    qint64 parentId;
    QVariant quantity;
    bool hasMaterial;
    QString formula;
};

} // namespace

namespace {

// The item's sub-items go by their keys: a delete by the item holds the gap
// after its last sub-item, and two workstations expanding new items at once
// would then stand in each other's way on their inserts.
void DeleteSubitemsOf(db::Connection& c, qint32 itemId)
{
    QStringList ids;
    QSqlQuery q = c.exec(QStringLiteral("SELECT salesheetsubitemid FROM salesheetsubitem WHERE parentid = :item"),
                         {{QStringLiteral("item"), itemId}});
    while (q.next())
        ids << QString::number(q.value(0).toLongLong());
    if (!ids.isEmpty())
        c.execute(QStringLiteral("DELETE FROM salesheetsubitem WHERE salesheetsubitemid IN (%1)").arg(ids.join(QStringLiteral(", "))));
}

} // namespace

void TSalesheetDM::MaterialZQNewRecord(db::DataSet& ds)
{
    const std::optional<host::TProductDesc> chosen = ChooseProductForNewRow(ds);
    if (!chosen)
        return;
    MaterialZQparentid->setValue(ConstraintZQproductid->value());
    MaterialZQproductid->setValue(chosen->ProductID);
    MaterialZQmaterialname->setValue(chosen->Name);
    ds.post();
}

QString TSalesheetDM::GetItemMaterialsFormula(qint32 parentProductId, qint32 materialProductId)
{
    QSqlQuery q = DMConnection(*this).exec(QStringLiteral("SELECT formula FROM salesheetitemmaterial "
                                                          "WHERE parentid = :parent AND productid = :material "
                                                          "ORDER BY salesheetitemmaterialid"),
                                           {{QStringLiteral("parent"), parentProductId}, {QStringLiteral("material"), materialProductId}});
    return q.next() ? q.value(0).toString() : QString();
}

void TSalesheetDM::SetItemMaterialsFormula(qint32 parentProductId, qint32 materialProductId, const QString& formula)
{
    // A material that occurs twice among one product's materials has one formula.
    DMConnection(*this).execute(QStringLiteral("UPDATE salesheetitemmaterial SET formula = :formula "
                                               "WHERE parentid = :parent AND productid = :material"),
                                {{QStringLiteral("formula"), formula},
                                 {QStringLiteral("parent"), parentProductId},
                                 {QStringLiteral("material"), materialProductId}});
}

void TSalesheetDM::PrepareSubitems()
{
    db::Connection& c = DMConnection(*this);
    db::Connection::Transaction transaction(c, true);

    std::vector<SheetSubitem> subitems;
    {
        // Sorted by item, so that the cursor visits each item once.
        QSqlQuery q = c.exec(QStringLiteral("SELECT ss.salesheetsubitemid, ss.parentid, ss.quantity, "
                                            "sm.salesheetitemmaterialid, sm.formula "
                                            "FROM salesheetsubitem AS ss "
                                            "LEFT JOIN salesheetitemmaterial AS sm ON sm.salesheetitemmaterialid = ss.formulaid "
                                            "WHERE ss.salesheetid = :sheet "
                                            "ORDER BY ss.parentid, ss.salesheetsubitemid"),
                             {{QStringLiteral("sheet"), ItemsSheetId()}});
        while (q.next())
            subitems.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2), !q.value(3).isNull(),
                                q.value(4).toString()});
    }
    if (subitems.empty()) {
        transaction.commit();
        return;
    }

    const MaterialValuesScope values(*this);
    KeyedColumnUpdate quantities(QStringLiteral("salesheetsubitem"), QStringLiteral("salesheetsubitemid"), QStringLiteral("quantity"));
    {
        const CursorGuard cursor(*SalesheetItemZQ);
        const QHash<qint64, int> rows = SalesheetItemZQ->isActive() ? ItemRows(*SalesheetItemZQ, *SalesheetItemZQsalesheetitemid)
                                                                    : QHash<qint64, int>();
        std::vector<std::pair<qint64, double>> changed;
        qint64 current = -1;
        bool found = false;
        for (const SheetSubitem& s : subitems) {
            if (s.parentId != current) {
                current = s.parentId;
                const auto row = rows.constFind(current);
                found = row != rows.cend();
                if (found)
                    SalesheetItemZQ->setRecNo(*row);
            }
            // No item: a sub-item of another sheet's item. No material: it was
            // deleted, and the sub-item keeps its last quantity.
            if (!found || !s.hasMaterial)
                continue;
            const double q = m_formulaResults.value(s.formula, SalesheetItemZQwidth->asDouble(), SalesheetItemZQheight->asDouble(),
                                                    SalesheetItemZQarea->asDouble(), SalesheetItemZQquantity->asDouble(),
                                                    [this](const QString& f, double w, double h, double a, double n) {
                                                        return ComputeFormula(f, w, h, a, n);
                                                    });
            // Writing a quantity the row already holds changes nothing.
            if (s.quantity.isNull() || s.quantity.toDouble() != q)
                changed.emplace_back(s.id, q);
        }
        // Known before the cursor goes back, so that the item it returns to
        // shows the value of its new quantities; a failure leaves them unknown.
        for (const auto& [id, q] : changed) {
            quantities.add(id, q);
            values.values().setQuantity(id, q);
        }
    }
    quantities.execute(c);
    transaction.commit();
}

void TSalesheetDM::StoreShownPrices()
{
    SheetMaterialValues& values = *m_materialValues;
    KeyedColumnUpdate prices(QStringLiteral("salesheetitem"), QStringLiteral("salesheetitemid"), QStringLiteral("price"));
    {
        const CursorGuard cursor(*SalesheetItemZQ);
        for (int r = 0; r < SalesheetItemZQ->recordCount(); ++r) {
            const qint64 id = SalesheetItemZQ->valueAt(r, SalesheetItemZQsalesheetitemid->index()).toLongLong();
            // Only an item with sub-items can have had its price replaced.
            const std::optional<double> stored = values.storedPrice(id);
            if (!stored)
                continue;
            SalesheetItemZQ->setRecNo(r);
            if (SalesheetItemZQprice->isNull())
                continue;
            const double shown = SalesheetItemZQprice->asDouble();
            if (shown != *stored) {
                prices.add(id, shown);
                values.setStoredPrice(id, shown);
            }
        }
    }
    prices.execute(DMConnection(*this));
}

void TSalesheetDM::SalesheetZQAfterPost(db::DataSet&)
{
    // A sheet saved for the first time has its id only now; the items shown
    // are its items, and whatever finds their sheet by the items' parameter
    // (their material values, the recomputation) must find this one.
    if (m_itemsOfNewSheet && SalesheetItemZQ->isActive())
        SalesheetItemZQ->setParam(QStringLiteral("iddocument"), SalesheetZQsalesheetid->asInteger());
    ForceDetailSumRefresh();
}

qint64 TSalesheetDM::ItemsSheetId() const
{
    return SalesheetItemZQ->param(QStringLiteral("iddocument")).toLongLong();
}

void TSalesheetDM::PostItem(const std::function<void()>& attempt)
{
    // The item, the quantities of the sheet's sub-items and the prices they
    // give are written together or not at all.
    DMConnection(*this).writeTransaction([&] {
        m_itemWriteBegun = false;
        attempt();
    });
}

void TSalesheetDM::RequireOpenItems()
{
    try {
        RequireOpenSheet(SalesheetItemZQsalesheetid->value());
    } catch (const SheetNotOpen&) {
        m_itemWriteBegun = true;
        throw;
    }
}

void TSalesheetDM::ItemPostFailed()
{
    // Refused before anything was written (a value to correct): the row stays
    // as typed. Failed on the way, or refused for its sheet: nothing of it was
    // stored, and the row shows what is.
    if (!m_itemWriteBegun)
        return;
    m_itemWriteBegun = false;
    SalesheetItemZQ->cancel();
    // The refusal says what went wrong; the totals of what is stored show anyway.
    try {
        ForceDetailSumRefresh();
    } catch (const db::Error&) {
    }
}

void TSalesheetDM::SalesheetItemZQAfterPost(db::DataSet&)
{
    const MaterialValuesScope values(*this);
    PrepareSubitems();
    // The price the sheet shows, totals and prints is the price stored: an item
    // billed by its materials keeps its derived price in the price column, for
    // every reader of the database, written with the quantities it comes from.
    if (SalesheetItemZQ->isActive())
        StoreShownPrices();
    ForceDetailSumRefresh();
}

void TSalesheetDM::SalesheetItemZQBeforeDelete(db::DataSet&)
{
    RequireOpenSheet(SalesheetItemZQsalesheetid->value());
    RemoveSubItems(SalesheetItemZQsalesheetitemid->asInteger());
}

void TSalesheetDM::SalesheetItemZQAfterDelete(db::DataSet&)
{
    // The item is gone for good: totals that cannot be read at this moment are
    // shown as not available, and the delete is not reported as failed.
    try {
        ForceDetailSumRefresh();
    } catch (const db::Error&) {
        if (DetailWindow)
            QCoreApplication::postEvent(DetailWindow.data(), new QEvent(QEvent::Type(WM_SALESHEET_REFRESH)));
    }
}

void TSalesheetDM::AddSubItems(qint32 itemId, const MaterialChoices* choices)
{
    db::Connection& c = DMConnection(*this);
    if (!SalesheetItemZQ->locate(QStringLiteral("salesheetitemid"), itemId))
        throw db::Error(QStringLiteral("Stavka %1 nije među stavkama zaključnice.").arg(itemId));
    const qint32 productId = SalesheetItemZQproductid->asInteger();
    const QVariant sheetId = SalesheetItemZQsalesheetid->value();
    const double width = SalesheetItemZQwidth->asDouble();
    const double height = SalesheetItemZQheight->asDouble();
    const double area = SalesheetItemZQarea->asDouble();
    const double quantity = SalesheetItemZQquantity->asDouble();

    std::vector<Material> materials;
    {
        QSqlQuery q = c.exec(QStringLiteral("SELECT salesheetitemmaterialid, productid, formula, ask, comment "
                                            "FROM salesheetitemmaterial WHERE parentid = :product "
                                            "ORDER BY salesheetitemmaterialid"),
                             {{QStringLiteral("product"), productId}});
        while (q.next())
            materials.push_back({q.value(0).toLongLong(), q.value(1), q.value(2).toString(), q.value(3).toBool(), q.value(4).toString()});
    }

    // The user chooses first; the rows are written afterwards in one short
    // transaction, so no write is held open while a chooser is shown and a
    // failure at any material leaves the item's sub-items as they were.
    struct NewSubitem {
        qint64 materialId;
        QVariant productId;
        double quantity;
    };
    std::vector<NewSubitem> lines;
    lines.reserve(materials.size());
    qsizetype choicesUsed = 0;
    for (const Material& m : materials) {
        NewSubitem line{m.id, m.productId, 0};
        if (m.ask && choices) {
            const auto chosen = choices->constFind(m.id);
            if (chosen == choices->cend())
                throw db::Error(_SALESHEET_MATERIAL_NOT_CHOSEN.arg(m.id).arg(m.comment).trimmed());
            host::TProductDesc product;
            const host::ComPtr<host::IProductService> products = ProductService();
            if (!products)
                throw db::Error(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME));
            if (!products->GetProduct(*chosen, WarehouseID, product))
                throw db::Error(_SALESHEET_NO_PRODUCT.arg(*chosen));
            line.productId = product.ProductID;
            ++choicesUsed;
        } else if (m.ask) {
            line.productId = QVariant();
            if (const host::ComPtr<host::IProductService> products = ProductService()) {
                if (!m.comment.isEmpty())
                    host::ShowMessage(m.comment, host::MessageKind::Confirmation, QMessageBox::Ok);
                host::TProductDesc chosen;
                if (products->SelectProduct(chosen))
                    line.productId = chosen.ProductID;
            } else {
                host::ShowError(host::_CMN_NO_MODULE.arg(host::_CMN_MOD_PRODUCT_NAME));
            }
        }
        line.quantity = ComputeFormula(m.formula, width, height, area, quantity);
        // A sub-item needs its product; stopping here keeps the rest of the
        // materials from asking the user for nothing.
        if (line.productId.isNull())
            throw db::Error(host::_CMN_FIELD_REQUIRED_ERR.arg(SubitemsZQproductid->label()));
        lines.push_back(line);
    }
    // A choice for a material the product does not ask about is a mistake in
    // what was given, not something to pass over.
    if (choices && choicesUsed != choices->size())
        for (auto it = choices->cbegin(); it != choices->cend(); ++it)
            if (std::none_of(materials.cbegin(), materials.cend(), [&](const Material& m) { return m.ask && m.id == it.key(); }))
                throw db::Error(_SALESHEET_NOT_ASK_MATERIAL.arg(it.key()));

    db::Connection::Transaction transaction(c, true);
    RequireOpenSheet(sheetId);
    DeleteSubitemsOf(c, itemId);
    if (!lines.empty()) {
        try {
            SubitemsZQ->close();
            SubitemsZQ->setConnection(&c);
            SubitemsZQ->setParam(QStringLiteral("idsaleitem"), itemId);
            SubitemsZQ->open();
            for (const NewSubitem& line : lines) {
                SubitemsZQ->append();
                SubitemsZQparentid->setValue(itemId);
                SubitemsZQsalesheetid->setValue(sheetId);
                SubitemsZQproductid->setValue(line.productId);
                SubitemsZQformulaid->setValue(line.materialId);
                SubitemsZQquantity->setValue(line.quantity);
                SubitemsZQ->post();
            }
        } catch (...) {
            // Its rows go back with the transaction.
            SubitemsZQ->close();
            throw;
        }
    }
    transaction.commit();
}

void TSalesheetDM::RemoveSubItems(qint32 itemId)
{
    DMConnection(*this).execute(QStringLiteral("DELETE FROM salesheetsubitem WHERE parentid = :item"),
                                {{QStringLiteral("item"), itemId}});
}

void TSalesheetDM::ForceDetailSumRefresh()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (SalesheetItemZQ->isBrowsing()) {
        TotalAmount = 0;
        TotalWithTax = 0;
        try {
            // Read before the cursor moves: every record's calculation takes its
            // material value from this one read.
            std::optional<MaterialValuesScope> values;
            if (!SalesheetItemZQ->isEmpty())
                values.emplace(*this);
            const CursorGuard cursor(*SalesheetItemZQ);
            SalesheetItemZQ->first();
            while (!SalesheetItemZQ->eof()) {
                const double area = SalesheetItemZQarea->asDouble();
                TotalAmount += area * SalesheetItemZQprice->asDouble();
                TotalWithTax += area * SalesheetItemZQtaxedprice->asDouble();
                SalesheetItemZQ->next();
            }
        } catch (...) {
            // Half a sum is no total.
            TotalAmount = nan;
            TotalWithTax = nan;
            AmountDue = nan;
            throw;
        }
    } else {
        TotalAmount = nan;
        TotalWithTax = nan;
    }
    if (SalesheetZQ->isBrowsing() && !std::isnan(TotalWithTax))
        AmountDue = TotalWithTax - SalesheetZQadvpayment->asDouble();
    else
        AmountDue = nan;
    // Posted, not sent: the form redraws once the dataset event that asked for
    // the refresh has finished. A form that is gone receives nothing.
    if (DetailWindow)
        QCoreApplication::postEvent(DetailWindow.data(), new QEvent(QEvent::Type(WM_SALESHEET_REFRESH)));
}
