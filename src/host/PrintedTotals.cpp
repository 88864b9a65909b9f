#include "host/PrintedTotals.h"

#include "db/Field.h"

#include <algorithm>
#include <cmath>

namespace host {

qint64 PrintedTotals::cents(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // The printed text is the truth: what the reader adds up is what is printed.
    QString s = QString::number(amount, 'f', 2);
    s.remove(QLatin1Char('.'));
    return s.toLongLong();
}

QString PrintedTotals::text(qint64 cents)
{
    // The nearest double to a whole number of cents prints back as exactly those cents.
    return db::formatNumber(double(cents) / 100, QStringLiteral("0.00"));
}

QString PrintedTotals::rateText(double percent)
{
    // The number and its sign stay on one line.
    return db::formatNumber(percent, QStringLiteral("0.##")) + QChar(0x00A0) + QLatin1Char('%');
}

void PrintedTotals::addLine(double amountWithTax, double taxPercent)
{
    if (!std::isfinite(taxPercent))
        taxPercent = 0;
    auto it = std::find_if(m_rates.begin(), m_rates.end(), [&](const Rate& r) { return r.percent == taxPercent; });
    if (it == m_rates.end()) {
        const auto at = std::find_if(m_rates.begin(), m_rates.end(), [&](const Rate& r) { return r.percent < taxPercent; });
        it = m_rates.insert(at, Rate{taxPercent, 0, 0, 0});
    }
    it->withTax += cents(amountWithTax);
    // The base is taken out of the rate's whole amount, not line by line, so
    // the rounding happens once per rate and base plus tax is the amount.
    const double divisor = 1 + taxPercent / 100;
    it->base = divisor > 0 ? std::llround(double(it->withTax) / divisor) : it->withTax;
    it->tax = it->withTax - it->base;
}

qint64 PrintedTotals::totalWithTax() const
{
    qint64 sum = 0;
    for (const Rate& r : m_rates)
        sum += r.withTax;
    return sum;
}

qint64 PrintedTotals::totalWithoutTax() const
{
    qint64 sum = 0;
    for (const Rate& r : m_rates)
        sum += r.base;
    return sum;
}

} // namespace host
