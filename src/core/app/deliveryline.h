#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kmenak {

class DeliveryNote;
class TFGlobal;

// The line the editor "Dodávka" has open: the current row of the delivery
// note's working lines, in editing from begin() until write() or cancel(),
// with the assortment's description and, for a haulage, whether it is done
// by own means. Nothing reaches the stock database before the note is
// saved.
class DeliveryLine {
public:
    DeliveryLine(TFGlobal& global, DeliveryNote& note);
    DeliveryLine(const DeliveryLine&) = delete;
    DeliveryLine& operator=(const DeliveryLine&) = delete;

    // Opens a new line (numbered on) or the current one. False when the
    // note has no header or no current line.
    bool begin(bool insert);
    bool inserting() const { return insert_; }
    // Whether OK may write: not on a stamped note; why not.
    bool mayWrite() const;
    QString mayWriteHint() const;

    // The assortment's description, shown beside its code.
    QString sortimentPopis;
    // Haulage only: "Vlastními" (true) or "Cizími".
    bool haulage() const;
    bool ownMeans = true;

    // The assortment chooser's OK: code, description and price per m3.
    void chooseSortiment(const QVariant& kod, const QString& popis, const QVariant& cenaF);
    // Whether prm can be computed: a code with an RFP above 0.
    bool prmEnabled() const;
    // Why prm cannot be typed when they cannot be computed; empty when they
    // can.
    QString prmHint() const;
    // After the user changed m3 (prm follows) or prm (m3 follows); the
    // other is written without asking back.
    void m3Changed();
    void prmChanged();

    // OK: a message and false when the line cannot be written (the editor
    // stays open); otherwise the line and, for a haulage, the means written.
    bool write();
    // "Zpět": changes dropped, a new line removed.
    void cancel();
    // Whether the line or its means changed since begin(), where they may
    // be written.
    bool changed() const;

private:
    double rfp() const;
    QVariantList content() const;

    TFGlobal& global_;
    DeliveryNote& note_;
    bool insert_ = false;
    QVariantList opened_;
};

} // namespace kmenak
