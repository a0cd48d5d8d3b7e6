#pragma once

#include "base/progress.h"

#include <QString>

#include <optional>

namespace kmenak {

class Database;

// How much the demo enterprise holds: a handful of everything for tests and
// screenshots, one ordinary year (about 2,000 production documents with
// 50,000 records and 5,000 notes with 20,000 lines), four times a year, or
// ten times that (ten times the plants and partners, the same documents).
enum class DemoSize { Small, Year, Large, XLarge };

// "small", "year", "large" or "xlarge", in any letter case; nothing for
// other text.
std::optional<DemoSize> demoSizeFromName(const QString& name);

// Fills an empty stock database with a synthetic enterprise and its
// documents of the given year. The same size and year always give the same
// rows. Everything is written in one transaction; a database that already
// holds hierarchy, places, stands, documents, invoices or opening stock is
// refused with an AppError, as is a year outside 1000..9998. The enterprise
// row 1, the VAT rates and the price list are replaced. A stop (Cancelled)
// leaves the database as it was.
void generateDemo(Database& stock, DemoSize size, int year, const Progress& progress = {});

} // namespace kmenak
