#pragma once

#include "data/database.h"
#include "eudr/plotmap.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace kmenak {

// A delivery note by its unit and number (Z/S/U/N).
struct NoteKey {
    qint64 zavod = 0;
    qint64 stredisko = 0;
    qint64 usek = 0;
    qint64 doklad = 0;
};

// A stand group the sold wood may have come from, with the felling records
// of the traced assortments up to the sale that put wood there (net of
// corrections).
struct TracedPlot {
    PlotKey key;
    QString unitName;  // LHC_NAZ
    QString standText; // the stand group's designation
    std::map<int, double> speciesM3; // Drevina code → felled m3
    int firstMonth = 0; // yyyymm of the earliest felling document, 0 when none
    int lastMonth = 0;
    double fellingM3 = 0;
    QStringList via; // the places the wood passed, from the stand outwards
};

// What a note or an invoice sold and where it may have come from.
struct Traced {
    QString title; // "dodací list 1/1/1/5", "faktura 3"
    qint64 podnik = 0;
    int year = 0;
    int saleMonth = 0; // yyyymm of the latest note, for stands sold standing
    std::map<qint64, double> assortmentM3; // Sortiment → net m3 sold
    std::vector<TracedPlot> plots;
    QStringList untraceable; // Czech descriptions of what has no known origin
    QStringList undated;     // Czech: production documents whose fellings have no month
};

// Follows each assortment of the note from its supplier back through the
// movements of the note's year up to its month (later ones cannot have fed
// it), each place up to the months its wood left it: a yard through the
// skidding of that assortment into it, an
// expedition warehouse through the haulage into it, an assortment made by
// manipulation through those issued to it, down to the felling records. A
// place fed from several others lists all of them. Where more of an
// assortment left a place than the year brought there, the rest is opening
// stock or a purchase: untraceable, naming the place and the assortment,
// unless as much as the place's opening stock had left before (it is gone).
// Timber sold standing beyond the fellings is its stand's own. Superseded
// notes and corrections are refused: only the note that stands is traced.
Traced traceNote(Database& stock, const NoteKey& note);

// The same over every note of the invoice, each by its own lines and month;
// the sold quantities are net over the invoice's notes, so an acceptance's
// issue and receipt count once.
Traced traceInvoice(Database& stock, qint64 idFaktura);

// Parses "Z/S/U/N"; false when the text is not four whole numbers.
bool parseNoteKey(const QString& text, NoteKey& key);

} // namespace kmenak
