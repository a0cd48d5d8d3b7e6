#pragma once

#include "workbook/workbook.h"

#include <QByteArray>
#include <QString>

namespace kmenak {

// The spreadsheet operations the invoice and report writers are written in.
// No spreadsheet application runs: the workbook file is worked on directly.

// The carried template ("SablonaFakturaTavor", "SablonaLes01") written byte
// for byte to file, a SafeFile's temporary file (SafeFile::writeThrough).
// Throws FileError.
void writeTemplate(const QString& templateName, const QString& file);

// Whether a written file reads back as a workbook (throws the reason when
// it does not).
bool opensAsWorkbook(const QString& file);

// Nothing to start; kept so that the writers read as their steps do.
inline bool ExcelSpust() { return true; }
// Opens the written template. Throws AppError.
Workbook ExcelOtevri(const QString& file);
NamePosition ExcelPoziceJmena(const Workbook& workbook, const QString& name);
void ExcelZapisText(Workbook& workbook, int sheet, int row, int column, const QString& text);
void ExcelZapisCeleCislo(Workbook& workbook, int sheet, int row, int column, qint64 value);
void ExcelZapisCislo(Workbook& workbook, int sheet, int row, int column, double value);
// format in the Czech notation of the callers ("0,00", "0").
void ExcelZapisCisloFormat(Workbook& workbook, int sheet, int row, int column, double value, const QString& format);
void ExcelKopirujOblast(Workbook& workbook, int sheet, int row1, int column1, int row2, int column2, int targetSheet,
                        int row3, int column3);
void ExcelUloz(Workbook& workbook);

} // namespace kmenak
