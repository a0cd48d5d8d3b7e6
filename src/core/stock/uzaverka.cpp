/*
 * Carries out the database steps of the year-end closing: naming the copy, offering and checking
 * the new year, counting unconfirmed documents, building the closing state and starting the new
 * year from it. The ledger year is the latest Rok of the production lists, delivery notes and
 * opening state, and closingYearRefusal compares the new year with it. buildClosingState writes
 * CopyStav through the code-list connection, with the stock database attached as Kmenak.
 * readClosingState reads that table back into memory, and startNewYear then empties the stock
 * database and fills Stav0 from those rows, so the build must come before the read.
 */
#include "stock/uzaverka.h"

#include "data/columnkind.h"
#include "data/database.h"

#include <algorithm>

namespace kmenak {

QString proposedClosingName(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // Every field is zero-padded to a fixed width (four digits for the year, two for the rest), so
    // all names have one length and sort in time order as plain text.
    return QString::asprintf("Uzaverka_%4.4d%2.2d%2.2d_%2.2d%2.2d%2.2d.sl3", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

QList<int> closingYears(int currentYear)
{
    QList<int> years;
    // For current year Y the list runs from Y-5 through Y+10, which is sixteen entries in
    // ascending order.
    for (int year = currentYear - 5; year <= currentYear + 10; ++year)
        years.append(year);
    return years;
}

// A ledger already in a later year pushes the proposal past it: current year Y with ledger year
// Y+2 gives Y+3, and an empty ledger (0) gives Y+1.
int proposedClosingYear(int currentYear, int ledgerYear) { return std::max(currentYear, ledgerYear) + 1; }

int ledgerYear(Database& stock)
{
    // SQL max skips nulls, so an empty table does not hide the years of the other two; when all
    // three are empty the outer max is null, which toInt turns into 0.
    return stock
        .scalar(QStringLiteral("select max(Rok) from (select max(Rok) Rok from VyrobniList union all "
                               "select max(Rok) from DodaciList union all select max(Rok) from Stav0) years"))
        .toInt();
}

QString closingYearRefusal(Database& stock, int newYear)
{
    // The range a document's year may take.
    if (newYear < 1900 || newYear > 2100)
        return QStringLiteral("Rok nového počátečního stavu %1 není v rozsahu 1900 až 2100.").arg(newYear);
    const int closed = ledgerYear(stock);
    // Equal years are refused too, because the new opening state must be strictly later than the
    // latest year already in the ledger.
    if (newYear <= closed)
        return QStringLiteral("Rok nového počátečního stavu %1 musí být pozdější než uzavíraný rok %2 "
                              "(nejpozdější rok dokladů a počátečního stavu).")
            .arg(newYear)
            .arg(closed);
    return {};
}

OpenDocuments openDocuments(Database& stock)
{
    OpenDocuments open;
    // A null Razitko marks a document that was never stamped. Such production lists (V) and
    // delivery notes (D) are counted per plant, centre and section, and the rows are ordered by
    // section.
    Statement st = stock.prepare(QStringLiteral(R"(select kind, ID_Zavod, ID_Stredisko, ID_Usek, count(*) from (
  select 'V' kind, ID_Zavod, ID_Stredisko, ID_Usek from VyrobniList where Razitko is null
  union all select 'D', ID_Zavod, ID_Stredisko, ID_Usek from DodaciList where Razitko is null) documents
group by kind, ID_Zavod, ID_Stredisko, ID_Usek order by ID_Zavod, ID_Stredisko, ID_Usek, kind)"));
    while (st.step()) {
        (st.value(0).toString() == QLatin1String("V") ? open.production : open.notes) += st.value(4).toInt();
        const QString section =
            QStringLiteral("%1/%2/%3").arg(st.value(1).toString(), st.value(2).toString(), st.value(3).toString());
        // A section with both kinds open comes back as two rows; this check keeps it once, and
        // because rows arrive ordered by section the list stays ascending.
        if (!open.sections.contains(section))
            open.sections.append(section);
    }
    return open;
}

int closingYearFromText(const QString& text, int proposed)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    // Empty text, "abc", "0" or "12345" give the proposed year, while " 2025 " is accepted after
    // trimming.
    return ok && year >= 1 && year <= 9999 ? year : proposed;
}

void buildClosingState(Database& codeList)
{
    // The opening state's own columns, so the two tables always match.
    const QList<ColumnInfo> columns = tableColumns(codeList, QStringLiteral("Stav0"), QStringLiteral("Kmenak"));
    if (columns.isEmpty())
        throw DbError(QStringLiteral("Databáze nemá tabulku počátečního stavu Stav0."));
    codeList.createWorkingTable(QStringLiteral("CopyStav"), columns);
    // The sum is cast to numeric and rounded to two places, so binary fractions land on the
    // hundredths the amounts are kept in. The left joins keep rows whose locality or stand is
    // missing, with Etaz and idEtaz null, and Etaz joins ODD, DIL, POR and ETAZ into one text. The
    // order by fixes the rowid order that readClosingState reads back.
    codeList.exec(QStringLiteral(R"(insert into CopyStav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita,
  Lokalita, Rok, Sortiment, Mnozstvi, Etaz, IdEtaz)
select Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad, Stav.ID_Lokalita, Stav.Lokalita,
  Stav.Rok, Stav.Sortiment, round(cast(sum(Stav.mnozstvi) as numeric), 2) mnozstvi,
  cast(LhpEtaz.ODD as text)||LhpEtaz.DIL||LhpEtaz.POR||LhpEtaz.ETAZ Etaz, lokalita.idEtaz
from Kmenak.Stav as Stav
left join Kmenak.lokalita as lokalita on lokalita.ID_Podnik=Stav.ID_Podnik and lokalita.ID_Zavod=Stav.ID_Zavod
  and lokalita.ID_Stredisko=Stav.ID_Stredisko and lokalita.ID_Usek=Stav.ID_Usek
  and lokalita.ID_Lokalita=Stav.ID_Lokalita
left join Kmenak.LhpEtaz as LhpEtaz on lokalita.IdEtaz=LhpEtaz.IdEtaz
group by Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad, Stav.ID_Lokalita,
  Stav.Lokalita, Stav.Rok, Stav.Sortiment, LhpEtaz.ODD, LhpEtaz.DIL, LhpEtaz.POR, LhpEtaz.ETAZ, lokalita.idEtaz
order by Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad nulls first,
  Stav.ID_Lokalita nulls first, Stav.Lokalita nulls first, Stav.Rok nulls first, Stav.Sortiment nulls first,
  LhpEtaz.ODD nulls first, LhpEtaz.DIL nulls first, LhpEtaz.POR nulls first, LhpEtaz.ETAZ nulls first,
  lokalita.idEtaz nulls first
)"));
}

ClosingState readClosingState(Database& codeList)
{
    ClosingState state;
    // Without CopyStav the result has no columns and no rows.
    if (!TableExists(codeList, QStringLiteral("CopyStav")))
        return state;
    // Ordering by rowid returns the rows in their insert order, which buildClosingState sorted by
    // place, year and assortment.
    Statement st = codeList.prepare(QStringLiteral("select * from CopyStav order by rowid"));
    for (int c = 0; c < st.columnCount(); ++c)
        state.columns.append(st.columnName(c));
    while (st.step()) {
        QVariantList row;
        for (int c = 0; c < st.columnCount(); ++c)
            row.append(st.value(c));
        state.rows.append(row);
    }
    return state;
}

void startNewYear(Database& stock, const ClosingState& closing, int newYear)
{
    // Every delete and insert below runs inside this transaction, so an exception before commit
    // keeps none of them.
    Transaction tx(stock);
    for (const char* table : {"Faktura", "Dodavka", "DodaciList", "Vykon", "VyrobniList", "Stav"})
        stock.exec(QStringLiteral("Delete from ") + QLatin1String(table));
    stock.exec(QStringLiteral("delete from stav0"));

    // Every column of the opening state that the closing state has: its
    // value when there is one; an integer column left empty gets 0; the year
    // is the new one.
    QStringList names;
    QList<int> source;
    QList<bool> integer;
    int rok = -1;
    // Columns come from the stock database's Stav0, not from CopyStav, so a column that CopyStav
    // lacks is still inserted: as null, or as 0 when it is an integer column.
    for (const ColumnInfo& c : tableColumns(stock, QStringLiteral("Stav0"))) {
        if (c.name.compare(QLatin1String("Rok"), Qt::CaseInsensitive) == 0)
            rok = int(names.size());
        names.append(quoteIdentifier(c.name));
        // The search runs from the last column backwards and matches names case-insensitively, so
        // among duplicate names the last one wins; -1 means CopyStav has no such column.
        qsizetype at = closing.columns.size() - 1;
        while (at >= 0 && closing.columns[at].compare(c.name, Qt::CaseInsensitive) != 0)
            --at;
        source.append(int(at));
        integer.append(columnTypeFromDeclared(c.declaredType).kind == ColumnKind::Integer);
    }
    // Each column name is quoted and gets one ? placeholder, bound below by its 1-based position.
    Statement insert = stock.prepare(QStringLiteral("insert into Stav0 (") + names.join(QLatin1Char(','))
                                     + QStringLiteral(") values (") + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))
                                     + QLatin1Char(')'));
    for (const QVariantList& row : closing.rows) {
        for (int i = 0; i < names.size(); ++i) {
            QVariant value = source[i] >= 0 ? row[source[i]] : QVariant();
            // The year column is checked first, so it takes newYear even when the closing row
            // holds a value.
            if (i == rok)
                value = newYear;
            else if (value.isNull() && integer[i])
                value = 0;
            insert.bind(i + 1, value);
        }
        insert.execute();
        // Resetting lets the same prepared statement run again for the next row.
        insert.reset();
    }
    tx.commit();
}

} // namespace kmenak
