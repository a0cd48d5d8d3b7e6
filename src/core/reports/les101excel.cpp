#include "reports/les101excel.h"

#include "base/error.h"
#include "base/safefile.h"
#include "workbook/uexceltaba.h"

namespace kmenak {

namespace {

// Row and column of each indicator's amount on the first worksheet: lines 01
// to 09 and 14, 15 of the selected data, lines 07 to 10 of costs and revenues.
constexpr struct {
    int row;
    int column;
} kCells[kLes101Indicators] = {
    {4, 6}, {5, 6}, {6, 6}, {7, 6}, {8, 6}, {9, 6}, {10, 6}, {11, 6}, {12, 6},
    {17, 6}, {18, 6}, {37, 5}, {38, 5}, {39, 5}, {40, 5},
};

} // namespace

QString proposedLes101FileName() { return QStringLiteral("Les1-01.xls"); }

void Les101Excel(const QList<double>& amounts, const QString& file)
{
    if (amounts.size() != kLes101Indicators)
        throw AppError(QStringLiteral("Výkaz Les 1-01 má %1 ukazatelů, ne %2.").arg(kLes101Indicators).arg(amounts.size()));
    // Filled beside the target, which it replaces only once it reads back
    // whole.
    SafeFile out(file);
    out.writeThrough([](const QString& path) { writeTemplate(QStringLiteral("SablonaLes01"), path); });
    if (!ExcelSpust())
        return;
    Workbook wb = ExcelOtevri(out.temporaryPath());
    for (int i = 0; i < kLes101Indicators; ++i)
        ExcelZapisCisloFormat(wb, 1, kCells[i].row, kCells[i].column, amounts[i], QStringLiteral("0"));
    out.writeThrough([&](const QString&) { ExcelUloz(wb); });
    out.commit(opensAsWorkbook);
}

} // namespace kmenak
