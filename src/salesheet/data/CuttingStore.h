#pragma once

#include "cutting/CuttingModel.h"

#include <QString>
#include <QVector>

#include <vector>

namespace db {
class Connection;
}

// Where a piece of a plan comes from: the sheet, the item's position on it
// and the item's own id.
struct CuttingPieceSource {
    QString sheet;
    QString partner;
    int position = 0;
    qint64 itemId = 0;
};

// The pieces of one product of a work order on that product's stock, with
// its settings: one plan is made per product, since glass of one kind is
// never cut from sheets of another.
struct CuttingOrderPart {
    qint64 productId = 0;
    QString product;
    cutting::Job job;
    // By piece of job.
    std::vector<CuttingPieceSource> sources;
    // By stock entry of job: the row of cuttingstock.
    std::vector<qint64> stockIds;
};

// A stock row of a product, as the stock page edits it.
struct CuttingStockRow {
    qint64 id = 0;
    int width = 0;
    int height = 0;
    // Negative: unlimited.
    int quantity = -1;
    bool offcut = false;
    QString comment;
};

// The products cut from sheets: their settings and stock, the pieces of a
// work order, and taking an accepted plan out of stock. Raises db::Error.
class CuttingStore {
public:
    explicit CuttingStore(db::Connection& c) : m_c(c) {}

    // The product's settings, or the defaults with cutFromSheets false when
    // it has none.
    cutting::Settings settings(qint64 productId, bool* cutFromSheets = nullptr) const;
    void saveSettings(qint64 productId, const cutting::Settings& s);
    // Removes the settings and the stock: the product is no longer cut from sheets.
    void removeSettings(qint64 productId);

    // Offcuts first, then sheets, each by size.
    QVector<CuttingStockRow> stock(qint64 productId) const;
    // Inserts a row with id 0, updates the others; answers the row's id.
    qint64 saveStock(qint64 productId, const CuttingStockRow& row);
    void removeStock(qint64 stockId);

    // What the stock page saves at once, all or nothing: with cutFromSheets
    // the settings and exactly these stock rows (rows of the product not
    // among them go, rows with id 0 are added); without it the product keeps
    // neither. Raises db::Error on a bad setting or size.
    void saveProduct(qint64 productId, bool cutFromSheets, const cutting::Settings& s,
        const QVector<CuttingStockRow>& rows);
    // One line on the product's cutting for its register page; empty when the
    // product is not cut from sheets.
    QString summary(qint64 productId) const;

    // The pieces of the work order with that number, product by product:
    // every item of its sheet whose product is cut from sheets, in
    // millimetres (the item's own size, not the billed minimum), the
    // quantity rounded up to whole pieces. Raises db::Error when there is no
    // such work order or none of its products is cut from sheets.
    std::vector<CuttingOrderPart> errandParts(const QString& errandNumber) const;
    // The same for the sheets with these numbers.
    std::vector<CuttingOrderPart> sheetParts(const QStringList& sheetNumbers) const;

    // Takes the plan's sheets out of stock (offcuts used are gone, counted
    // sheets are fewer) and adds its offcuts, all or nothing. Raises
    // db::Error when the stock no longer holds what the plan uses.
    void acceptPlan(const CuttingOrderPart& part, const cutting::Plan& plan);

private:
    void fillStock(CuttingOrderPart& part) const;

    db::Connection& m_c;
};
