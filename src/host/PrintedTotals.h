#pragma once

#include "host/HostExport.h"

#include <QString>
#include <QVector>

namespace host {

// The money under a printed sales sheet, worked out in whole cents from the
// line amounts as they are printed (tax included), so that every figure on
// paper adds up to the cent: the lines to the total with tax, the total
// without tax and the tax of each rate to the same total, and the total less
// the advance to the amount due. The module's report arguments and the
// report engine both use it, so that the two never disagree.
class VINDRA_HOST_EXPORT PrintedTotals {
public:
    struct Rate {
        double percent;
        qint64 withTax; // cents, the sum of the rate's lines
        qint64 base;    // cents, the part of it without tax
        qint64 tax;     // cents, withTax - base
    };

    // One printed line: its amount with tax and its tax rate in percent.
    void addLine(double amountWithTax, double taxPercent);
    void setAdvance(double advance) { m_advance = cents(advance); }

    qint64 totalWithTax() const;
    qint64 totalWithoutTax() const;
    qint64 advance() const { return m_advance; }
    qint64 amountDue() const { return totalWithTax() - m_advance; }
    // Every rate on the lines, the highest first.
    const QVector<Rate>& rates() const { return m_rates; }

    // The amount in cents exactly as the "0.00" display format rounds it.
    static qint64 cents(double amount);
    // Cents as "0.00" shows them, with the locale's decimal point.
    static QString text(qint64 cents);
    // A rate as "20 %" or "8,5 %".
    static QString rateText(double percent);

private:
    QVector<Rate> m_rates;
    qint64 m_advance = 0;
};

} // namespace host
