#pragma once

#include "data/dataset.h"

#include <QHash>
#include <QString>

namespace kmenak {

class Database;

// The views of the stock screen that are queries: the two sources of the
// rebuild, the final state, the manipulation differences, the two listings
// and the final state by place. (The opening state and the movements are
// the data module's FDTStav0 and FDTStav.) A sort order set on a view is
// kept across reopens.
class StockViews {
public:
    explicit StockViews(Database& db);
    StockViews(const StockViews&) = delete;
    StockViews& operator=(const StockViews&) = delete;

    QueryDataSet FDQVyrobaPVS;
    QueryDataSet FDQOdvozPVS;
    QueryDataSet FDQKonStav;
    QueryDataSet FDQManipulace;
    QueryDataSet FDQueryVykony;
    QueryDataSet FDQueryDodavky;
    QueryDataSet FDQStavMist;

    // Reopens every view as the rebuild left the stock: the sources and the
    // differences with their "--filter" line as the switch says, the
    // listings with the row filter of stamped documents on or off.
    void refresh(bool confirmedOnly);
    void close();

private:
    QList<QueryDataSet*> all();
};

// Code = text pairs of a code list, for hints: the codes as the grids show
// them. table, code and text are fixed names of the program's tables.
QHash<QString, QString> codeTexts(Database& db, const QString& table, const QString& code, const QString& text);

} // namespace kmenak
