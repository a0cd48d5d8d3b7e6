#include "app/screenviewing.h"

#include "app/application.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/tfdodacilist.h"
#include "documents/tfeditdodavka.h"
#include "documents/tfeditelprejimka.h"
#include "documents/tfeditvykon.h"
#include "documents/tfpovypo.h"
#include "documents/tfsklady.h"
#include "documents/tfvyrobnilist.h"
#include "invoicing/tffakturaodvoz.h"
#include "invoicing/tffaktury.h"
#include "master/tfeditextlokalita.h"
#include "master/tfeditlokalita.h"
#include "master/tfeditodberatel.h"
#include "master/tfeditstredisko.h"
#include "master/tfvyberextlokalita.h"
#include "master/tfvyberlokalita.h"
#include "master/tfvyberodberatel.h"
#include "reports/tfmapa.h"
#include "reports/tfporostyxml.h"
#include "reports/tfvkl.h"
#include "stock/tfdialogzmenaroku.h"
#include "stock/tfstav.h"
#include "stock/uzaverka.h"

#include <QDate>

namespace kmenak {

namespace {

// Puts the chain on the production document with the most records and
// loads it, so its picture shows records; without records anywhere the
// current document is loaded.
void showFullestDocument(const Screens& screens)
{
    TFGlobal& g = screens.global();
    try {
        Statement st = g.FDConnectionKmenak.prepare(QStringLiteral(
            "select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad from Vykon "
            "group by ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad order by count(*) desc limit 1"));
        if (!st.step())
            return;
        const auto at = [&st](DataSet& table, const char* field, int column) {
            return table.locate(QString::fromLatin1(field), {st.value(column)});
        };
        if (at(g.FDTPodnik, "ID_Podnik", 0) && at(g.FDTZavod, "ID_Zavod", 1) && at(g.FDTStredisko, "ID_Stredisko", 2)
            && at(g.FDTUsek, "ID_Usek", 3))
            at(g.FDTVyrobniList, "ID_Doklad", 4);
    } catch (const Error&) {
        // The picture then shows the document the start left current.
    }
    screens.screen<TFVyrobniList>().NaplnDataSet();
}

// Puts the note cursor on the current section's delivery note with the
// most lines and loads it; the section stays the production document's.
void showFullestNote(const Screens& screens)
{
    TFGlobal& g = screens.global();
    try {
        const TableDataSet& usek = g.FDTUsek;
        if (usek.isActive() && usek.currentRow() >= 0) {
            Statement st = g.FDConnectionKmenak.prepare(QStringLiteral(
                "select l.ID_Doklad from Dodavka l join DodaciList d using (ID_Podnik, ID_Zavod, ID_Stredisko, "
                "ID_Usek, ID_Doklad) where l.ID_Podnik=? and l.ID_Zavod=? and l.ID_Stredisko=? and l.ID_Usek=? "
                "group by l.ID_Doklad order by max(d.ID_Faktura is not null) desc, count(*) desc limit 1"));
            st.bindAll({usek.value(QStringLiteral("ID_Podnik")), usek.value(QStringLiteral("ID_Zavod")),
                        usek.value(QStringLiteral("ID_Stredisko")), usek.value(QStringLiteral("ID_Usek"))});
            if (st.step())
                g.FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {st.value(0)});
        }
    } catch (const Error&) {
        // The picture then shows the note the start left current.
    }
    screens.screen<TFDodaciList>().NaplnDodList();
}

// The record editor and its code chooser on the shown document's first
// record, the line editor on the shown note's first line and the acceptance
// on that note.
void prepareEditors(const Screens& screens)
{
    DataSet& records = screens.screen<TFVyrobniList>().document().records;
    if (records.isActive() && records.recordCount() > 0) {
        records.moveTo(0);
        TFPoVyPo& chooser = screens.screen<TFPoVyPo>();
        chooser.sPohyb = records.value(QStringLiteral("33")).toString();
        chooser.sVykon = records.value(QStringLiteral("51")).toString();
        chooser.sPodvykon = records.value(QStringLiteral("Podvykon")).toString();
        chooser.Pohyby();
        screens.screen<TFEditVykon>().openRecord(false);
    }
    DataSet& lines = screens.screen<TFDodaciList>().note().lines;
    if (lines.isActive() && lines.recordCount() > 0) {
        lines.moveTo(0);
        screens.screen<TFEditDodavka>().openLine(false);
    }
    screens.screen<TFEditElPrejimka>().FormShow();
}

// The map with what the invoice of the most notes was traced to.
void showTracedInvoice(const Screens& screens)
{
    TFGlobal& g = screens.global();
    const QVariant invoice = g.FDConnectionKmenak.scalar(QStringLiteral(
        "select ID_Faktura from DodaciList where ID_Faktura is not null and Oprava=0 "
        "group by ID_Faktura order by count(*) desc, ID_Faktura limit 1"));
    // A picture is taken whatever the data: an invoice that cannot be traced
    // shows every stand group, a map that cannot be read none.
    TFMapa& mapa = screens.screen<TFMapa>();
    try {
        mapa.showTraced(invoice.isNull() ? Traced{} : g.services().dueDiligence.EudrTrace({}, invoice.toLongLong()));
    } catch (const Error&) {
        try {
            mapa.showTraced({});
        } catch (const Error&) {
        }
    }
}

} // namespace

void prepareScreensForViewing(const Screens& screens)
{
    // What fills only when shown or asked: the stock views, the years the
    // closing offers and the kind of the current centre. The editors show the
    // current rows without putting them into editing.
    screens.screen<TFStav>().refreshStock();
    const int year = QDate::currentDate().year();
    screens.screen<TFDialogZmenaRoku>().fill(closingYears(year), proposedClosingYear(year));
    screens.screen<TFEditStredisko>().showCentreKind();
    // The place editors show their tables' current rows and the type lists;
    // the choosers read their lists and stock as showing them does.
    screens.screen<TFEditOdberatel>().openTable();
    screens.screen<TFEditLokalita>().openTypes();
    screens.screen<TFEditExtLokalita>().openTable();
    screens.screen<TFVyberlokalita>().fill();
    screens.screen<TFVyberOdberatel>().fill();
    screens.screen<TFVyberExtLokalita>().fill();
    screens.screen<TFSklady>().FormShow();
    showFullestDocument(screens);
    showFullestNote(screens);
    // The modal editors on the first record and line, filled as opening them
    // does but never shown: showing would wait for a click.
    prepareEditors(screens);
    screens.screen<TFvkl>().ObnovVKl();
    screens.screen<TFPorostyXml>().ShowDb();
    showTracedInvoice(screens);
    screens.screen<TFFakturaOdvoz>().openFor(screens.screen<TFDodaciList>().note());
    screens.screen<TFFaktury>().FakturaDodavky();
}

void endScreensViewing(const Screens& screens)
{
    screens.screen<TFEditVykon>().reject();
    screens.screen<TFEditDodavka>().reject();
    screens.screen<TFFakturaOdvoz>().reject();
}

} // namespace kmenak
