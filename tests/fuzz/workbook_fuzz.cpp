// libFuzzer target for the workbook layer: any file is either refused with
// an AppError or opened; an opened workbook takes writes, row insertion and
// copying, and what it saves opens again with the values written. Built and
// run by tools/fuzz-workbook.sh.

#include "base/error.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <optional>
#include <cstdlib>

using namespace kmenak;

namespace {

const QString kText = QStringLiteral("Žluťoučký kůň");

QString scratch(const char* name)
{
    return QDir::temp().filePath(QStringLiteral("kmenak-fuzz-%1-%2").arg(QCoreApplication::applicationPid()).arg(name));
}

[[noreturn]] void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "workbook_fuzz: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// Reads everything there is to read.
void readAll(const Workbook& wb)
{
    for (int sheet = 1; sheet <= wb.sheetCount(); ++sheet) {
        wb.sheetName(sheet);
        try {
            for (int row = 1; row <= 40; ++row)
                for (int column = 1; column <= 20; ++column) {
                    wb.cellValue(sheet, row, column);
                    wb.numberFormat(sheet, row, column);
                }
        } catch (const AppError&) {
            // a sheet without cells, such as a chart
        }
    }
    for (const char* name : {"Logo", "Souhrn", "Druhy", "Print_Area"})
        wb.namePosition(QString::fromLatin1(name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in = scratch("in.xls");
    const QString out = scratch("out.xls");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write", in);
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    std::optional<Workbook> wb;
    try {
        wb.emplace(Workbook::open(in));
    } catch (const AppError&) {
        return 0; // refused, as it should be
    }
    readAll(*wb);

    bool written = false;
    try {
        wb->insertRows(1, 3, 2);
        wb->copyRange(1, 1, 1, 4, 6, 1, 20, 2);
        wb->writeText(1, 1, 1, kText);
        wb->writeNumber(1, 2, 2, 3.25);
        wb->setNumberFormat(1, 2, 2, QStringLiteral("0,00"));
        written = true;
    } catch (const AppError&) {
        // the first sheet has no cells, or rows cannot be inserted
    }
    try {
        wb->saveAs(out);
    } catch (const AppError& e) {
        fail("saving failed:", e.message());
    }

    try {
        const Workbook back = Workbook::open(out);
        if (back.sheetCount() != wb->sheetCount())
            fail("sheet count changed");
        if (written && (back.cellValue(1, 1, 1) != kText || back.cellValue(1, 2, 2) != 3.25 ||
                        back.numberFormat(1, 2, 2) != QStringLiteral("0.00")))
            fail("written cells did not survive");
        readAll(back);
    } catch (const AppError& e) {
        fail("the saved workbook does not open:", e.message());
    }
    return 0;
}
