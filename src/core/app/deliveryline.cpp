/*
 * Drives one line of a delivery note in the line editor. begin() puts the note's current or new
 * working row into editing and records its content. The setters keep m3 and prm tied through the
 * assortment's RFP. write() checks the row, fills the derived columns and posts it, together with
 * the header's means for a haulage. Call begin() first; changed() compares against the content it
 * recorded.
 */
#include "app/deliveryline.h"

#include "app/deliverynote.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/delivery.h"
#include "documents/performance.h"

namespace kmenak {

namespace {

const DeliveryHeaderColumns& headerField = deliveryHeader();
const DeliveryLineColumns& lineField = deliveryLine();

} // namespace

DeliveryLine::DeliveryLine(TFGlobal& global, DeliveryNote& note) : global_(global), note_(note) {}

bool DeliveryLine::mayWrite() const { return note_.NastavOvladani().lineEditorOk; }

QString DeliveryLine::mayWriteHint() const { return note_.NastavOvladani().lineEditorOkHint; }

bool DeliveryLine::haulage() const { return note_.kind() == NoteKind::Haulage; }

bool DeliveryLine::begin(bool insert)
{
    DataSet& lines = note_.lines;
    // Cleared first so that a new line shows no description; an existing line reloads it from its
    // code.
    sortimentPopis.clear();
    if (!note_.header.isActive() || note_.header.isEmpty())
        return false;
    insert_ = insert;
    if (insert) {
        // A line already in insert state is reused, so a repeated begin(true) adds no second line.
        if (lines.state() != DataSet::State::Insert && !note_.appendLine())
            return false;
    } else {
        if (lines.currentRow() < 0 || (!lines.isEditing() && !lines.edit()))
            return false;
        sortimentPopis = kmenak::sortimentPopis(global_.FDConnectionKmenak, lines.value(lineField.assortment.name));
    }
    // Reads back what write() stores: 132 means not own, and any other value means own.
    ownMeans = note_.header.value(headerField.performance.name).toLongLong() != 132;
    // ownMeans is appended last, so changing only the means also counts as a change.
    opened_ = content();
    return true;
}

QVariantList DeliveryLine::content() const
{
    const DataSet& lines = note_.lines;
    QVariantList values;
    if (lines.isActive() && lines.currentRow() >= 0)
        for (int f = 0; f < lines.fieldCount(); ++f)
            values.append(lines.value(f));
    values.append(ownMeans);
    return values;
}

bool DeliveryLine::changed() const { return mayWrite() && note_.lines.isEditing() && content() != opened_; }

double DeliveryLine::rfp() const
{
    const QVariant kod = note_.lines.value(lineField.assortment.name);
    // No chosen assortment gives 0, which disables prm.
    return kod.toLongLong() > 0 ? sortimentRfp(global_.FDConnectionKmenak, kod) : 0.0;
}

bool DeliveryLine::prmEnabled() const { return rfp() > 0; }

QString DeliveryLine::prmHint() const
{
    if (prmEnabled())
        return {};
    const qint64 kod = note_.lines.value(lineField.assortment.name).toLongLong();
    if (kod <= 0)
        return QStringLiteral("prm se přepočítávají z m3 podle sortimentu; nejdřív vyberte sortiment.");
    return QStringLiteral("Sortiment %1 nemá v ceníku přepočet na prm (RFP), prm se nepočítají.").arg(kod);
}

void DeliveryLine::chooseSortiment(const QVariant& kod, const QString& popis, const QVariant& cenaF)
{
    DataSet& lines = note_.lines;
    lines.setValue(lineField.assortment.name, kod);
    lines.setValue(lineField.pricePerM3.name, cenaF);
    sortimentPopis = popis;
    // prm is cleared when there is no RFP; otherwise it is recomputed from the current m3, so it
    // never keeps the old assortment's ratio.
    if (!prmEnabled())
        lines.setValue(lineField.prm.name, QVariant());
    else
        m3Changed();
}

void DeliveryLine::m3Changed()
{
    const double r = rfp();
    if (r > 0)
        note_.lines.setValue(lineField.prm.name, prmFromM3(note_.lines.value(lineField.m3.name), r));
}

void DeliveryLine::prmChanged()
{
    const double r = rfp();
    if (r > 0)
        note_.lines.setValue(lineField.m3.name, m3FromPrm(note_.lines.value(lineField.prm.name), r));
}

bool DeliveryLine::write()
{
    DataSet& lines = note_.lines;
    DataSet& header = note_.header;
    if (!mayWrite() || !lines.isEditing())
        return false;
    if (lines.value(lineField.assortment.name).toLongLong() <= 0)
        throw AppError(QStringLiteral("Vyberte sortiment."));
    // The line as every save of the note checks it.
    QVariantMap line;
    for (const WorkingColumn& c : deliveryLineColumns())
        line.insert(c.name, lines.value(c.name));
    const QString wrong = deliveryLineProblem(global_.FDConnectionCiselnik, global_.FDConnectionKmenak, line,
                                              header.value(headerField.correction.name).toLongLong() != 0, {});
    if (!wrong.isEmpty())
        throw AppError(wrong);
    const QVariant vlhkost = lines.value(lineField.moistureId.name);
    lines.setValue(lineField.moisture.name,
                   vlhkost.isNull() ? QVariant()
                                    : global_.FDConnectionCiselnik.scalar(
                                          QStringLiteral("select Popis from C_Vlhkost where ID_Vlhkost=?"), {vlhkost}));
    const QVariant m3 = lines.value(lineField.m3.name);
    // Price is recomputed only when m3 is set: 2.5 m3 at 1200 per m3 gives 3000.
    if (!m3.isNull())
        lines.setValue(lineField.price.name, m3.toDouble() * lines.value(lineField.pricePerM3.name).toDouble());
    // The database rolls back together; the tables read it again.
    const auto failed = [&header, &lines] {
        for (DataSet* ds : {&header, &lines}) {
            if (ds->isEditing())
                ds->cancel();
            ds->refresh();
        }
    };
    try {
        // The line and the header are committed together, only after both posts succeed.
        Transaction t(global_.FDConnectionCiselnik);
        if (!lines.post())
            return false;
        if (haulage()) {
            if (!header.edit()) {
                failed();
                return false;
            }
            header.setValue(headerField.performance.name, ownMeans ? 131 : 132);
            if (!header.post()) {
                failed();
                return false;
            }
        }
        t.commit();
    } catch (...) {
        failed();
        // Rethrown after the restore, so the caller still shows the message.
        throw;
    }
    // Reached only after the commit, so the note's controls reflect the written line.
    note_.controlsChanged();
    return true;
}

void DeliveryLine::cancel()
{
    if (note_.lines.isEditing())
        note_.lines.cancel();
}

} // namespace kmenak
