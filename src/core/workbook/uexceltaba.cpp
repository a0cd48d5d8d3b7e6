/*
 * Gives the invoice and report writers Czech-named spreadsheet calls over Workbook, and copies a
 * template bundled in Qt resources to a file. Each Excel* function hands its arguments straight to
 * the matching Workbook method. Their sheet, row and column numbers are therefore 1-based, as
 * Workbook takes them.
 */
#include "workbook/uexceltaba.h"

#include "base/error.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace kmenak {

void writeTemplate(const QString& templateName, const QString& file)
{
    // Templates are looked up in the Qt resource system under :/templates/.
    QFile in(QStringLiteral(":/templates/%1.xls").arg(templateName));
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Program neobsahuje šablonu %1.").arg(templateName));
    // The file is a SafeFile's temporary file, which that SafeFile checks
    // and puts in place.
    const QByteArray bytes = in.readAll();
    QFile out(file);
    // errno is cleared so that an older value is not taken for the cause of this failure.
    errno = 0;
    // A short write counts as a failure, as does a failed open or flush.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        const QString reason = systemErrorText(errno, out.errorString());
        throw FileError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(QDir::toNativeSeparators(file), reason), reason);
    }
}

bool opensAsWorkbook(const QString& file)
{
    // The workbook is opened and then dropped; any problem comes out as the exception thrown by
    // open.
    Workbook::open(file);
    return true;
}

Workbook ExcelOtevri(const QString& file) { return Workbook::open(file); }

NamePosition ExcelPoziceJmena(const Workbook& workbook, const QString& name) { return workbook.namePosition(name); }

void ExcelZapisText(Workbook& workbook, int sheet, int row, int column, const QString& text)
{
    workbook.writeText(sheet, row, column, text);
}

void ExcelZapisCeleCislo(Workbook& workbook, int sheet, int row, int column, qint64 value)
{
    workbook.writeInteger(sheet, row, column, value);
}

void ExcelZapisCislo(Workbook& workbook, int sheet, int row, int column, double value)
{
    workbook.writeNumber(sheet, row, column, value);
}

void ExcelZapisCisloFormat(Workbook& workbook, int sheet, int row, int column, double value, const QString& format)
{
    // The value is written first, and setNumberFormat then changes the format of that same cell.
    workbook.writeNumber(sheet, row, column, value);
    workbook.setNumberFormat(sheet, row, column, format);
}

void ExcelKopirujOblast(Workbook& workbook, int sheet, int row1, int column1, int row2, int column2, int targetSheet,
                        int row3, int column3)
{
    workbook.copyRange(sheet, row1, column1, row2, column2, targetSheet, row3, column3);
}

void ExcelUloz(Workbook& workbook) { workbook.save(); }

} // namespace kmenak
