#pragma once

#include "data/CuttingStore.h"

#include <QDialog>

#include <memory>

class QSpinBox;

namespace db {
class Connection;
}

namespace Ui {
class CuttingStockDialog;
}

// "Zaliha i sečenje" of one product: whether it is cut from sheets, its
// cutting settings, and its stock of sheets and kept offcuts. Everything is
// saved at once on OK; a refusal of the data module keeps the dialog open.
class CuttingStockDialog : public QDialog {
    Q_OBJECT
public:
    CuttingStockDialog(db::Connection& connection, qint64 productId, const QString& productName,
        QWidget* parent = nullptr);
    ~CuttingStockDialog() override;

    // The stock rows as the table holds them, in its order.
    QVector<CuttingStockRow> rows() const;
    // A new row at the end of the table, its width cell current.
    void addRow(const CuttingStockRow& row);

    // The spin boxes of a row: width, height and how many.
    QSpinBox* sizeSpin(int row, int column) const;

    void accept() override;

    enum Column { KindColumn, WidthColumn, HeightColumn, QuantityColumn, CommentColumn };

private:
    void load();
    void removeCurrentRow();
    void updateEnabled();

    std::unique_ptr<Ui::CuttingStockDialog> m_ui;
    db::Connection& m_connection;
    qint64 m_productId;
    int m_storedRows = 0;
};
