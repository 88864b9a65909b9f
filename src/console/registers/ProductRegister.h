#pragma once

#include "console/registers/RegisterWindow.h"

namespace console {

// The products: name, unit, price per square metre, tax rate. From a product
// the module's own editors open its minimum sizes, its materials and its
// stock and settings for cutting from sheets; whether the quantity multiplies
// the area (a product with a constraint row) is shown and switched here, and
// a new product has it on, since two pieces cost twice one. A product used on
// sheets, as a material or on work orders stays.
class ProductRegister : public RegisterWindow {
    Q_OBJECT
public:
    explicit ProductRegister(RegisterContext context, QWidget* parent = nullptr);

protected:
    void extendDialog(RecordDialog& dialog) override;
    QStringList usage(qint64 id) override;
    void beforeDelete(qint64 id) override;
};

} // namespace console
