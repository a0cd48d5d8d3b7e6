#pragma once

#include <cmath>

namespace kmenak {

// The bounds of the numbers a document carries. Anything beyond them is a
// typing or file error, and a value that is not finite would spread into
// the stock, the closing's opening state and the invoices.

// m3 or prm of one production record or note line; a correction carries
// its m3 negated.
inline constexpr double kMaxQuantity = 100000;
// Area of one production record, in hectares.
inline constexpr double kMaxArea = 100000;
// Price per m3 without VAT, in Kč.
inline constexpr double kMaxPrice = 10000000;

// Whether the value is a finite number from minimum to maximum.
inline bool withinBounds(double value, double minimum, double maximum)
{
    return std::isfinite(value) && value >= minimum && value <= maximum;
}

} // namespace kmenak
