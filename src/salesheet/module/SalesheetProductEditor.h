#pragma once

#include "host/ProductEditor.h"
#include "host/RecordUsage.h"

// The module's answers to the host's registers: a product's constraint row,
// materials, cutting settings and stock in the module's own editors, and where the sales sheets use a
// partner, a product, a warehouse or a user. Each call connects the data
// module first, through GlobalConsole, when it is not connected yet.
class TSalesheetProductEditor : public host::TInterfacedObject<host::IProductEditor, host::IRecordUsage> {
public:
    bool HasConstraint(qint32 productId) override;
    int MaterialCount(qint32 productId) override;
    void SetConstraint(qint32 productId, bool on) override;
    void EditConstraint(qint32 productId, QWidget* parent) override;
    void EditMaterials(qint32 productId, QWidget* parent) override;
    QString CuttingSummary(qint32 productId) override;
    void EditCutting(qint32 productId, const QString& productName, QWidget* parent) override;
    void ForgetProduct(qint32 productId) override;

    QStringList RecordUsage(Table table, qint64 id) override;
};
