#pragma once

#include "host/HostExport.h"
#include "host/Interfaces.h"

#include <QString>

class QWidget;

namespace host {

inline const QUuid IID_IProductEditor{"{9C1D5E27-4B8A-4F36-A0E2-6D3B8C71F5A4}"};

// What a module keeps about a product of the host's register, edited in the
// module's own dialogs: the host's product register opens them from a product
// without knowing the module's forms. A snap-in answers it through
// QueryInterface. Every operation raises db::Error when the database refuses.
class VINDRA_HOST_EXPORT IProductEditor : public virtual IInterface {
public:
    static const QUuid& iid() { return IID_IProductEditor; }

    // Whether the product has a constraint row: its items are then billed by
    // their minimum sizes, and their area includes the quantity.
    virtual bool HasConstraint(qint32 productId) = 0;
    // How many materials the product has; they go when its constraint row goes.
    virtual int MaterialCount(qint32 productId) = 0;
    // Gives the product an empty constraint row, or takes it away together
    // with the product's materials.
    virtual void SetConstraint(qint32 productId, bool on) = 0;
    // The module's constraint editor, on this product's row (made first when
    // the product has none); modal.
    virtual void EditConstraint(qint32 productId, QWidget* parent) = 0;
    // The module's materials editor of the product; modal. The product needs
    // a constraint row: raises db::Error, saying so, when it has none.
    virtual void EditMaterials(qint32 productId, QWidget* parent) = 0;
    // One line on how the product is cut from stock sheets, for the product's
    // form; empty when it is not cut from sheets.
    virtual QString CuttingSummary(qint32 productId) = 0;
    // The module's stock and cutting settings of the product; modal.
    virtual void EditCutting(qint32 productId, const QString& productName, QWidget* parent) = 0;
    // Drops what the module keeps of a product that is being deleted (its
    // constraint row, materials, cutting settings and stock). Runs inside the
    // host's transaction.
    virtual void ForgetProduct(qint32 productId) = 0;
};

} // namespace host
