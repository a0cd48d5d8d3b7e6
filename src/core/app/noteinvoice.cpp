#include "app/noteinvoice.h"

#include "app/deliverynote.h"
#include "app/tfglobal.h"
#include "documents/delivery.h"
#include "domain/codes.h"
#include "invoicing/fakturaexcel.h"

namespace kmenak {

namespace {

QString columnOf(NoteInvoice::Date which)
{
    switch (which) {
    case NoteInvoice::Date::Splatnost:
        return QStringLiteral("Splatnost");
    case NoteInvoice::Date::Vystaveno:
        return QStringLiteral("Vystaveno");
    case NoteInvoice::Date::ZdanitelnePlneni:
        return QStringLiteral("ZdanitelnePlneni");
    case NoteInvoice::Date::Dodano:
        return QStringLiteral("Dodano");
    case NoteInvoice::Date::ObjDatum:
        return QStringLiteral("ObjDatum");
    }
    return {};
}

QString dateText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("d.M.yyyy"));
}

QVariantList rowValues(const DataSet& ds)
{
    QVariantList values;
    for (int f = 0; f < ds.fieldCount(); ++f)
        values.append(ds.value(f));
    return values;
}

} // namespace

NoteInvoice::NoteInvoice(TFGlobal& global, DeliveryNote& note) : global_(global), note_(note) {}

bool NoteInvoice::mayLink() const { return note_.NastavOvladani().confirm; }

bool NoteInvoice::open()
{
    TableDataSet& faktura = global_.FDTFaktura;
    global_.DodListFNull();
    global_.FaktDodListNull();
    const DataSet& h = note_.header;
    if (!h.isActive() || h.isEmpty() || !faktura.isActive())
        return false;
    const qint64 customer = h.value(QStringLiteral("15")).toLongLong();
    if (note_.kind() == NoteKind::Purchase || customer < 1 || customer >= kExpeditionWarehouseBase) {
        global_.dialogs().message(QStringLiteral("Fakturovat lze jen odvoz a prodej odběrateli, ne nákup ani dodávku do "
                                                 "expedičního skladu."));
        return false;
    }
    if (faktura.isEditing())
        faktura.cancel();
    const QVariant link = h.value(QStringLiteral("ID_Faktura"));
    const qint64 id = link.isNull() ? 0 : link.toLongLong();
    isNew_ = !(id > 0 && faktura.locate(QStringLiteral("ID_Faktura"), {id}));
    if (isNew_) {
        Database& db = global_.FDConnectionKmenak;
        const qint64 number = nextInvoiceNumber(db);
        if (!faktura.append())
            return false;
        faktura.setValue(QStringLiteral("ID_Faktura"), id > 0 ? id : nextInvoiceId(db));
        faktura.setValue(QStringLiteral("ID_Podnik"), h.value(QStringLiteral("ID_Podnik")));
        faktura.setValue(QStringLiteral("Cislo"), number);
    } else if (!faktura.edit()) {
        return false;
    }
    // The note's own number: the enterprise number is of no use here.
    faktura.setValue(QStringLiteral("ID_Doklad"), h.value(QStringLiteral("18")));
    faktura.setValue(QStringLiteral("Rok"), h.value(QStringLiteral("7")));
    faktura.setValue(QStringLiteral("Mesic"), h.value(QStringLiteral("8")));
    faktura.setValue(QStringLiteral("Odberatel"), h.value(QStringLiteral("15")));
    opened_ = rowValues(faktura);
    return true;
}

bool NoteInvoice::changed() const
{
    const TableDataSet& faktura = global_.FDTFaktura;
    return mayLink() && faktura.isEditing() && rowValues(faktura) != opened_;
}

void NoteInvoice::pickDate(Date which, const QDate& day)
{
    TableDataSet& faktura = global_.FDTFaktura;
    if (!day.isValid() || faktura.currentRow() < 0 || (!faktura.isEditing() && !faktura.edit()))
        return;
    faktura.setValue(columnOf(which), day);
    if (which == Date::Vystaveno && faktura.value(QStringLiteral("ZdanitelnePlneni")).isNull())
        faktura.setValue(QStringLiteral("ZdanitelnePlneni"), day);
}

QList<NoteInvoice::Line> NoteInvoice::lines() const
{
    QList<Line> result;
    const DataSet& l = note_.lines;
    const bool vat = note_.header.value(QStringLiteral("DPH")).toBool();
    Statement rate = global_.FDConnectionKmenak.prepare(QStringLiteral("select DPH from CenikSortimentu where Kod=?"));
    for (int r = 0; r < l.recordCount(); ++r) {
        const auto v = [&](const char* f) { return l.rowValue(r, l.fieldIndex(QLatin1String(f))); };
        Line line{v("Id_Dodavka"), v("54"), v("56"), v("57"), v("58"), 0.0, {}};
        rate.reset();
        rate.bindAll({line.sortiment});
        line.ratePercent = rate.step() ? rate.real(0) * (vat ? 1 : 0) : 0;
        line.amounts = lineAmounts(line.m3.toDouble(), line.cenaF.toDouble(), line.ratePercent, vat);
        result.append(line);
    }
    return result;
}

InvoiceTotals NoteInvoice::totals() const
{
    InvoiceTotals t;
    for (const Line& line : lines())
        t.add(line.amounts);
    return t;
}

bool NoteInvoice::link()
{
    TableDataSet& faktura = global_.FDTFaktura;
    if (!mayLink() || faktura.currentRow() < 0)
        return false;
    const QVariant issued = faktura.value(QStringLiteral("Vystaveno"));
    const QVariant due = faktura.value(QStringLiteral("Splatnost"));
    if (!issued.isNull() && !due.isNull() && due.toDate() < issued.toDate()
        && !global_.dialogs().question(QStringLiteral("Splatnost %1 je dřív než vystavení %2. Má se faktura přesto "
                                                      "zapsat?")
                                           .arg(dateText(due), dateText(issued))))
        return false;
    const QVariant id = faktura.value(QStringLiteral("ID_Faktura"));
    const QVariantList key = note_.currentKey();
    Database& db = global_.FDConnectionKmenak;
    try {
        Transaction t(db);
        if (faktura.isEditing() && !faktura.post())
            return false;
        if (!key.isEmpty())
            db.execute(QStringLiteral("update DodaciList set ID_Faktura=? where ID_Podnik=? and ID_Zavod=? and "
                                      "ID_Stredisko=? and ID_Usek=? and ID_Doklad=?"),
                       QVariantList{id} + key);
        t.commit();
    } catch (...) {
        // The invoice table must not show an invoice that was not written.
        faktura.refresh();
        throw;
    }
    // The note's next save writes the link again.
    DataSet& header = note_.header;
    if (!header.isEditing() && !header.edit())
        return false;
    header.setValue(QStringLiteral("ID_Faktura"), id);
    if (!header.post()) {
        header.cancel();
        return false;
    }
    isNew_ = false;
    return true;
}

void NoteInvoice::cancel()
{
    if (global_.FDTFaktura.isEditing())
        global_.FDTFaktura.cancel();
    global_.DodListFNull();
    global_.FaktDodListNull();
}

void NoteInvoice::exportWorkbook(const QString& file)
{
    const TableDataSet& f = global_.FDTFaktura;
    InvoiceHeader header;
    const auto text = [&f](const char* column) { return f.value(QLatin1String(column)).toString(); };
    header.cislo = text("Cislo");
    header.objednavka = text("Objednavka");
    header.objDatum = dateText(f.value(QStringLiteral("ObjDatum")));
    header.vystaveno = dateText(f.value(QStringLiteral("Vystaveno")));
    header.splatnost = dateText(f.value(QStringLiteral("Splatnost")));
    header.zdanitelnePlneni = dateText(f.value(QStringLiteral("ZdanitelnePlneni")));
    header.vystavil = text("Vystavil");
    header.podnik = f.value(QStringLiteral("ID_Podnik")).toLongLong();
    header.odberatel = f.value(QStringLiteral("Odberatel"));
    QList<InvoiceLine> lines;
    const bool vat = note_.header.value(QStringLiteral("DPH")).toBool();
    for (const Line& line : this->lines())
        lines.append({line.sortiment, line.m3.toDouble(), line.prm.toDouble(), vat});
    FakturaExcel(global_.FDConnectionKmenak, header, lines, file);
}

} // namespace kmenak
