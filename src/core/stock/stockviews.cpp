/*
 * Holds the seven stock views over one database and reloads them for the confirmed-only switch:
 * refresh closes them all, rewrites the three filterable texts, switches the listings' filter,
 * then opens every view again. codeTexts maps one table's codes to their texts.
 */
#include "stock/stockviews.h"

#include "stock/stockqueries.h"

namespace kmenak {

StockViews::StockViews(Database& db)
    : FDQVyrobaPVS(db), FDQOdvozPVS(db), FDQKonStav(db, kmenak::FDQKonStav()), FDQManipulace(db),
      FDQueryVykony(db, kmenak::FDQueryVykony()), FDQueryDodavky(db, kmenak::FDQueryDodavky()),
      FDQStavMist(db, kmenak::FDQStavMist())
{
    // The listings get their row filter once here; refresh only switches it on or off.
    FDQueryVykony.setFilter(kConfirmedRows);
    FDQueryDodavky.setFilter(kConfirmedRows);
}

void StockViews::refresh(bool confirmedOnly)
{
    // Closed first: every setting below then costs no read of its own.
    close();
    // The final state and place views keep their fixed texts; only these three take the switch.
    FDQVyrobaPVS.setSql(withConfirmedFilter(kmenak::FDQVyrobaPVS(), confirmedOnly));
    FDQOdvozPVS.setSql(withConfirmedFilter(kmenak::FDQOdvozPVS(), confirmedOnly));
    FDQManipulace.setSql(withConfirmedFilter(kmenak::FDQManipulace(), confirmedOnly));
    FDQueryVykony.setFiltered(confirmedOnly);
    FDQueryDodavky.setFiltered(confirmedOnly);
    for (QueryDataSet* view : all())
        view->open();
}

void StockViews::close()
{
    for (QueryDataSet* view : all())
        view->close();
}

QList<QueryDataSet*> StockViews::all()
{
    return {&FDQVyrobaPVS, &FDQOdvozPVS, &FDQKonStav, &FDQManipulace, &FDQueryVykony, &FDQueryDodavky, &FDQStavMist};
}

QHash<QString, QString> codeTexts(Database& db, const QString& table, const QString& code, const QString& text)
{
    QHash<QString, QString> texts;
    Statement st = db.prepare(QStringLiteral("select %1, %2 from %3")
                                  .arg(quoteIdentifier(code), quoteIdentifier(text), quoteIdentifier(table)));
    // Rows with a null code are skipped; for a repeated code, the last row read wins.
    while (st.step())
        if (!st.isNull(0))
            texts.insert(st.value(0).toString(), st.value(1).toString());
    return texts;
}

} // namespace kmenak
