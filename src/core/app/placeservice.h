#pragma once

#include <QVariantList>

namespace kmenak {

class Database;
class Dialogs;
class TableDataSet;

// Warehouses and localities: the link checks that keep a place others refer
// to from being deleted or renumbered, from any screen or from the command
// line, and the guards of the three tables.
class PlaceService {
public:
    PlaceService(Database& stock, Dialogs& dialogs, TableDataSet& warehouses, TableDataSet& localities,
                 TableDataSet& externalLocalities);

    // Whether a document, a delivery line or a centre refers to the
    // warehouse; the first reference found has then been told. Guards the
    // deletion and the renumbering of a warehouse. exceptCentre (ID_Podnik,
    // ID_Zavod, ID_Stredisko) is a centre whose own link to the warehouse
    // does not count: the expedition centre that is being deleted with it.
    bool IdSkladVazba(qint64 idSklad, const QVariantList& exceptCentre = {});
    // Whether a production record (as its place or as the target of
    // skidding) or a delivery note (as its supplier) of the current
    // locality's section refers to the locality number; told as above.
    bool IdLokalitaVazba(qint64 idLokalita);
    // Whether a delivery note buys at the external locality; told as above.
    bool IdLokalitaExtVazba(qint64 idLokalitaExt);

private:
    void guardPlaces();

    Database& stock_;
    Dialogs& dialogs_;
    TableDataSet& FDTSklady;
    TableDataSet& FDTLokalita;
    TableDataSet& FDTLokalitaExt;
};

} // namespace kmenak
