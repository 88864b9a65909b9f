#pragma once

#include <QVariant>

// Amounts and prices derived from materials are kept to two decimals. The value
// is divided by the double nearest 0.01 (a little more than one hundredth) in
// extended precision, rounded to the nearest whole number with a tie going to
// the even one, and multiplied back by that same 0.01. Dividing by the slightly
// larger double is why 0.375 gives 0.37 and not 0.38. Raises db::Error when the
// value has no whole number of hundredths (infinite, not a number, or too large).
double RoundToHundredths(double value);

// What one sub-item adds to its item's material value: its quantity times its
// product's price, rounded to two decimals; a missing quantity or price counts as 0.
double MaterialLineValue(const QVariant& quantity, const QVariant& price);
