#pragma once

#include <QList>
#include <QString>

namespace kmenak {

class Database;

// The choice of a record's movement kind, performance and sub-performance
// from the code lists, each list following the one before it. Which codes
// are offered depends on whether the centre is an expedition warehouse.
class CodeChoice {
public:
    struct Row {
        qint64 code = 0;  // movement kind, performance or sub-performance number
        QString popis;
        qint64 id = 0;    // ID_Podvykon of a sub-performance
    };

    CodeChoice(Database& codeLists, bool expeditionWarehouse);

    // In: the record's codes (the full ID_Podvykon in sPodvykon); out: the
    // chosen ones. Blank or not a number means none.
    QString sPohyb;
    QString sVykon;
    QString sPodvykon;

    const QList<Row>& pohyby() const { return pohyby_; }
    const QList<Row>& vykony() const { return vykony_; }
    const QList<Row>& podvykony() const { return podvykony_; }
    // The selected row of each list, -1 for none; the descriptions under
    // the lists.
    int pohybRow() const { return pohybRow_; }
    int vykonRow() const { return vykonRow_; }
    int podvykonRow() const { return podvykonRow_; }
    QString pohybPopis, vykonPopis, podvykonPopis;

    // Fill the lists, each cascading into the next (showing runs Pohyby).
    void Pohyby();
    void Vykony();
    void Podvykony();
    // The user selects a row.
    void selectPohyb(int row);
    void selectVykon(int row);
    void selectPodvykon(int row);
    // OK: the selected rows into the three strings.
    void Vybrane();

private:
    Database& db_;
    bool expedition_;
    QList<Row> pohyby_, vykony_, podvykony_;
    int pohybRow_ = -1, vykonRow_ = -1, podvykonRow_ = -1;
};

} // namespace kmenak
