#pragma once

#include <QList>
#include <QString>

namespace kmenak {

// The fifteen indicators of "Les 1-01" in their order.
inline constexpr int kLes101Indicators = 15;

// "Les1-01.xls": the proposed file name of the report workbook.
QString proposedLes101FileName();

// Writes the report workbook to file from the carried template: each amount
// into the quantity cell of its line, as a number with the format "0".
// Throws AppError.
void Les101Excel(const QList<double>& amounts, const QString& file);

} // namespace kmenak
