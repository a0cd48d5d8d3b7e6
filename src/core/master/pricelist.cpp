/*
 * Moves the assortment price list between the CenikSortimentu table and tab-separated text files,
 * and supplies the VAT rate and the assortment chooser's filter. An import reads the file with
 * readPriceListFile and converts every line in convertedRows against the table's live columns.
 * Only then does CenikDoDB replace all rows in one transaction. An export formats the rows through
 * priceListLines and writes them with writePriceListFile. The dialog actions ask before replacing
 * a list that has rows, and they report errors through Dialogs instead of throwing.
 */
#include "master/pricelist.h"

#include "base/error.h"
#include "base/dialogs.h"
#include "base/inputfile.h"
#include "base/safefile.h"
#include "data/columnkind.h"
#include "data/dataset.h"
#include "data/database.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace kmenak {

namespace {

const QString kTable = QStringLiteral("CenikSortimentu");
const QChar kTab = QLatin1Char('\t');

const QString kKeptMessage = QStringLiteral("Je ponechán původní ceník.");

// This is 64 MiB, the size limit handed to readInputFile.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// The fields come from the table's declared columns, so files are matched against the current
// schema rather than a fixed column list.
QList<DataSet::FieldDef> priceListFields(Database& db)
{
    QList<DataSet::FieldDef> fields;
    for (const ColumnInfo& c : tableColumns(db, kTable))
        fields.append({c.name, c.declaredType, columnTypeFromDeclared(c.declaredType)});
    return fields;
}

bool hasRows(Database& db) { return db.scalar(QStringLiteral("select exists (select 1 from CenikSortimentu)")).toBool(); }

AppError lineError(int line, const QString& column, const QString& problem)
{
    // Every refusal ends with the message that the old price list is kept, after a CR LF.
    return AppError(QStringLiteral("Ceník se neuložil: řádek %1, sloupec %2: %3\r\n").arg(line).arg(column, problem)
                    + kKeptMessage);
}

// Each line of the file converted to the table's columns, all of them checked
// before anything is written.
QList<QVariantList> convertedRows(const QList<DataSet::FieldDef>& fields, const QStringList& seznam)
{
    // Position in line 1 -> column of the table; names that are no column are
    // passed over.
    QList<int> columnAt;
    // seznam must not be empty; CenikDoDB checks this first. Each header name is trimmed and
    // matched case-insensitively.
    for (const QString& name : seznam.first().split(kTab)) {
        int column = -1;
        // The first matching column wins. A header repeated twice maps both positions to the same
        // column, so the later value overwrites the earlier one.
        for (int c = 0; c < fields.size() && column < 0; ++c)
            if (fields[c].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                column = c;
        columnAt.append(column);
    }
    int kodColumn = -1;
    // The last column named Kod is used. Without one, codes are neither required nor checked for
    // repeats.
    for (int c = 0; c < fields.size(); ++c)
        if (fields[c].name.compare(QStringLiteral("Kod"), Qt::CaseInsensitive) == 0)
            kodColumn = c;

    QList<QVariantList> rows;
    QHash<qlonglong, int> lineOfKod;
    for (int i = 1; i < seznam.size(); ++i) {
        const int line = i + 1;
        // A blank line carries no row (an editor may leave one at the end).
        if (seznam[i].trimmed().isEmpty())
            continue;
        const QStringList values = seznam[i].split(kTab);
        // Columns absent from the file, and values past the end of a short line, stay null.
        QVariantList row(fields.size());
        // Values beyond the header's count are ignored.
        for (int p = 0; p < values.size() && p < columnAt.size(); ++p) {
            const int c = columnAt[p];
            if (c < 0)
                continue;
            const DataSet::FieldDef& field = fields[c];
            const QString value = values[p].trimmed();
            const auto refused = [&]() {
                return lineError(line, field.name,
                                 QStringLiteral("hodnota „%1“ není %2.").arg(value, expectedValueText(field.type.kind)));
            };
            // A non-empty flag other than True or False, in any case, is refused before conversion
            // is tried.
            if (field.type.kind == ColumnKind::Flag && !value.isEmpty()
                && value.compare(QStringLiteral("True"), Qt::CaseInsensitive) != 0
                && value.compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0)
                throw refused();
            // A DbError from conversion is reported as the same line-and-column message.
            try {
                row[c] = convertFieldValue(field, value);
            } catch (const DbError&) {
                throw refused();
            }
        }
        if (kodColumn >= 0) {
            const QString kodName = fields[kodColumn].name;
            // An empty code would be numbered by the database, and documents
            // could never name that assortment.
            if (row[kodColumn].isNull())
                throw lineError(line, kodName, QStringLiteral("chybí kód sortimentu."));
            const qlonglong kod = row[kodColumn].toLongLong();
            if (lineOfKod.contains(kod))
                throw lineError(line, kodName,
                                QStringLiteral("kód %1 je už na řádku %2.").arg(kod).arg(lineOfKod.value(kod)));
            lineOfKod.insert(kod, line);
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

QStringList startovaciSada() { return readPriceListFile(QStringLiteral(":/pricelist/StartovaciSada.txt")); }

QStringList readPriceListFile(const QString& fileName)
{
    // A device, a pipe or a huge file is no price list: refused before
    // anything is read.
    QByteArray bytes;
    try {
        bytes = readInputFile(fileName, kMaxFileBytes);
    } catch (const FileError& e) {
        // The error keeps its FileError type and gains the note that the old list is kept.
        throw FileError(e.message() + QStringLiteral("\r\n") + kKeptMessage);
    }
    // The whole buffer is decoded in one call, so hasError covers every invalid UTF-8 sequence in
    // it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    // UTF-16 without a byte-order mark decodes as UTF-8 with a zero byte in
    // every other place; no text file of ours holds one.
    if (decoder.hasError() || bytes.contains('\0'))
        throw AppError(QStringLiteral("Soubor %1 není textový soubor v kódování UTF-8, ceník se neuložil.\r\n")
                           .arg(fileName)
                       + kKeptMessage);
    // A byte-order mark decodes to U+FEFF and would otherwise stick to the first column name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines end in CR LF, LF or CR alone (as old Mac editors write them).
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one trailing empty line is dropped. Inner blank lines stay, and convertedRows skips
    // them.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writePriceListFile(const QString& fileName, const QStringList& lines)
{
    // The UTF-8 byte-order mark comes first.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    SafeFile out(fileName);
    out.write(bytes);
    // If write throws, commit is never reached.
    out.commit();
}

QStringList priceListLines(Database& db, QLocale locale)
{
    // A grouped "1 300" could not be read back.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Its own view, so the shared table keeps its row.
    QueryDataSet rows(db, QStringLiteral("select * from CenikSortimentu order by Kod"));
    rows.open();
    if (rows.isEmpty())
        return {};
    QStringList names;
    for (int f = 0; f < rows.fieldCount(); ++f)
        names.append(rows.field(f).name);
    QStringList lines{names.join(kTab)};
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList values;
        for (int f = 0; f < rows.fieldCount(); ++f) {
            // fieldEditText formats each value in the given locale, without group separators.
            QString text = fieldEditText(rows, r, f, locale);
            // The file has no quoting: a tab or line break inside a name
            // would shift every later value of the row.
            for (QChar& ch : text)
                if (ch == kTab || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
                    ch = QLatin1Char(' ');
            values.append(text);
        }
        lines.append(values.join(kTab));
    }
    return lines;
}

void CenikDoDB(TableDataSet& table, const QStringList& seznam)
{
    // This is checked before convertedRows, which reads seznam.first().
    if (seznam.isEmpty())
        throw AppError(QStringLiteral("Datový soubor je prázdný, ceník se neuložil.\r\n") + kKeptMessage);
    Database& db = table.database();
    const QList<DataSet::FieldDef> fields = priceListFields(db);
    const QList<QVariantList> rows = convertedRows(fields, seznam);
    // Names and blank lines only: replacing the list by it would empty it.
    if (rows.isEmpty())
        throw AppError(QStringLiteral("Datový soubor je prázdný, ceník se neuložil.\r\n") + kKeptMessage);

    // The row is stored 1-based so that 0 means there is nothing to return to. Current row 4 is
    // kept as 5 and restored with moveTo(4).
    const int rememberedRow = table.isActive() ? table.currentRow() + 1 : 0;
    // The table stays closed during the replacement. It is reopened on both the failure and the
    // success path.
    table.close();
    // Any throw, including one before tx.commit(), reaches the catch, which reopens the table and
    // rethrows.
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("delete from CenikSortimentu"));
        QStringList names;
        for (const DataSet::FieldDef& f : fields)
            names.append(quoteIdentifier(f.name));
        // Every table column is listed in field order, matching the order of each converted row.
        // quoteIdentifier is applied to the column names.
        Statement insert = db.prepare(QStringLiteral("insert into CenikSortimentu (%1) values (%2)")
                                          .arg(names.join(QLatin1Char(',')),
                                               QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        for (const QVariantList& row : rows) {
            insert.bindAll(row);
            insert.execute();
            // reset() between rows lets the one prepared statement be reused.
            insert.reset();
        }
        tx.commit();
    } catch (...) {
        table.open();
        throw;
    }
    table.open();
    table.first();
    // If the new list is shorter than the remembered position, the table stays on its first row.
    if (rememberedRow > 0 && rememberedRow <= table.recordCount())
        table.moveTo(rememberedRow - 1);
}

bool loadStartSetWhenEmpty(TableDataSet& table)
{
    // An existing price list is never touched at start.
    if (hasRows(table.database()))
        return false;
    CenikDoDB(table, startovaciSada());
    return true;
}

bool importPriceList(TableDataSet& table, Dialogs& dialogs, const QString& folder)
{
    // The question is skipped for an empty list. Answering no returns before any file is chosen.
    if (hasRows(table.database())
        && !dialogs.question(QStringLiteral(
            "Pozor na ztrátu dat!\r\nStávající ceník sortimentů bude nahrazen.\r\nMá se ceník nahradit?\r\n\r\n"
            "Pokud ano, potvrďte Ano.\r\n\r\nPokud ne, klikněte na Ne, nebo na křížek v pravém horním rohu, "
            "popřípadě stiskněte Esc")))
        return false;
    const QString fileName = dialogs.openFileName(FileDialog{folder, {}, {}, {}});
    if (fileName.isEmpty())
        return false;
    try {
        const QStringList lines = readPriceListFile(fileName);
        // An empty file, or one holding only the header, is refused with a dialog instead of an
        // exception.
        if (lines.size() < 2) {
            dialogs.error(QStringLiteral("Datový soubor je prázdný, ceník se neuložil.\r\n") + kKeptMessage);
            return false;
        }
        CenikDoDB(table, lines);
    } catch (const Error& e) {
        dialogs.error(e.message());
        return false;
    }
    // recordCount() is read from the table CenikDoDB reopened, so it counts the assortments just
    // loaded.
    dialogs.status(QStringLiteral("Ceník sortimentů načten ze souboru %1, sortimentů: %2")
                       .arg(shownPath(fileName, {QFileInfo(folder).path()}))
                       .arg(table.recordCount()));
    return true;
}

bool exportPriceList(Database& db, Dialogs& dialogs, const QString& folder)
{
    const QString fileName = saveFileAsking(dialogs, FileDialog{folder, {}, {}, {}});
    if (fileName.isEmpty())
        return false;
    try {
        // displayLocale() makes numbers in the file use the user's notation, matching what import
        // converts back.
        writePriceListFile(fileName, priceListLines(db, displayLocale()));
    } catch (const Error& e) {
        dialogs.error(e.message());
        return false;
    }
    dialogs.status(QStringLiteral("Ceník sortimentů uložen do %1").arg(shownPath(fileName, {QFileInfo(folder).path()})));
    return true;
}

bool replaceByStartSet(TableDataSet& table, Dialogs& dialogs)
{
    // Opened first, so CenikDoDB finds the table active and keeps its current row.
    if (!table.isActive())
        table.open();
    if (hasRows(table.database())
        && !dialogs.question(QStringLiteral(
            "Pozor na ztrátu dat!\r\nStávající ceník sortimentů bude nahrazen startovací sadou.\r\n"
            "Má se ceník nahradit?\r\n\r\nPokud ano, potvrďte Ano.\r\n\r\nPokud ne, klikněte na Ne, nebo na křížek "
            "v pravém horním rohu, popřípadě stiskněte Esc")))
        return false;
    CenikDoDB(table, startovaciSada());
    return true;
}

std::optional<double> vatRate(Database& db, bool reduced)
{
    // Row ID 2 holds the reduced rate and ID 1 the basic one. A missing row or a null ProcDPH
    // gives none.
    const QVariant rate =
        db.scalar(QStringLiteral("select ProcDPH from SazbaDPH where ID=?"), {reduced ? 2 : 1});
    if (rate.isNull())
        return std::nullopt;
    return rate.toDouble();
}

QString dateFilter(const QDate& day)
{
    // The day is inlined as a quoted ISO date such as '2026-03-01', because the result is appended
    // to a filter text rather than bound.
    const QString d = QLatin1Char('\'') + day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    // date() because the columns hold a time of day too ("2026-12-15
    // 00:00:00"), which as text sorts after the bare day.
    return QStringLiteral(" and (date(Plati_Od)<=") + d + QStringLiteral(" or Plati_Od is null)")
           + QStringLiteral("  and (date(Plati_Do)>=") + d + QStringLiteral(" or Plati_Do is null)");
}

QString assortmentChooserFilter(int jehlDruh, const QDate& day)
{
    // Any other value, for example 2, becomes Jehl_druh=-1.
    const QString kind = jehlDruh == 1   ? QStringLiteral("Jehl_druh=1")
                         : jehlDruh == 0 ? QStringLiteral("Jehl_druh=0")
                                         : QStringLiteral("Jehl_druh=-1");
    return kind + dateFilter(day);
}

} // namespace kmenak
