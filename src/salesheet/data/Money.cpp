#include "data/Money.h"

#include "db/Error.h"

#include <cmath>

double RoundToHundredths(double value)
{
    // The double 0.01 widened exactly, not the long double nearest 0.01.
    const long double hundredth = static_cast<long double>(0.01);
    const long double hundredths = static_cast<long double>(value) / hundredth;
    // A whole number of hundredths must fit a 64-bit integer, as the rounding
    // of amounts always has.
    if (!std::isfinite(hundredths) || std::fabs(hundredths) >= 9.2e18L)
        throw db::Error(QStringLiteral("Iznos %1 se ne može zaokružiti na dve decimale.").arg(value));
    // The default rounding mode is to nearest with ties to even.
    return static_cast<double>(std::nearbyint(hundredths) * hundredth);
}

double MaterialLineValue(const QVariant& quantity, const QVariant& price)
{
    const double q = quantity.isNull() ? 0 : quantity.toDouble();
    const double p = price.isNull() ? 0 : price.toDouble();
    return RoundToHundredths(q * p);
}
