#pragma once

#include <QJsonObject>
#include <QString>

class TSalesheetDM;

// The open sheet as `vindra sheet show` prints it: the header, every item
// with its calculated fields and sub-items, and the totals, all as the detail
// form shows them (amounts to the cent the form and the print show).
class SheetView {
public:
    explicit SheetView(TSalesheetDM& dm) : m_dm(dm) {}

    QJsonObject json() const;
    QString text() const;

private:
    TSalesheetDM& m_dm;
};
