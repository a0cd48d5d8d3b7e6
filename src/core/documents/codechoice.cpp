/*
 * Lets a user pick three cascading codes from the database's code lists: a Pohyb code, then a
 * Vykon code limited to that Pohyb, then a Podvykon limited to both. Pohyby, Vykony and Podvykony
 * each reload their list, keep the current text choice if it is still listed or else take the
 * first row, and then reload the level below. The select methods pick a row by list position and
 * reload the levels under it. With the expedition flag set, each query is narrowed to fixed code
 * sets. Vybrane rebuilds the Podvykon id from the three chosen codes and looks it up.
 */
#include "documents/codechoice.h"

#include "data/database.h"

namespace kmenak {

namespace {

// The row whose field equals the wanted text, or -1.
template <class Field>
int rowOf(const QList<CodeChoice::Row>& rows, const QString& wanted, Field field)
{
    // The wanted text is trimmed and read as a number, so " 5 " matches a row whose field is 5;
    // empty or non-numeric text gives -1 before any row is checked.
    bool ok = false;
    const qint64 n = wanted.trimmed().toLongLong(&ok);
    if (!ok)
        return -1;
    for (int i = 0; i < rows.size(); ++i)
        if (field(rows[i]) == n)
            return i;
    return -1;
}

QString text(qint64 n) { return QString::number(n); }

} // namespace

CodeChoice::CodeChoice(Database& codeLists, bool expeditionWarehouse) : db_(codeLists), expedition_(expeditionWarehouse)
{
}

void CodeChoice::Pohyby()
{
    pohyby_.clear();
    pohybPopis.clear();
    Statement st = db_.prepare(expedition_
                                   ? QStringLiteral("select Druh_pohybu, Popis from C_Pohyb where Druh_pohybu in (4,5,13,14) "
                                                    "order by Druh_pohybu")
                                   : QStringLiteral("select Druh_pohybu, Popis from C_Pohyb where Druh_pohybu not in "
                                                    "(3,6,7,8,10,11,12) order by Druh_pohybu"));
    while (st.step())
        pohyby_.append({st.value(0).toLongLong(), st.value(1).toString()});
    // The previous sPohyb stays chosen if the new list still holds it. An empty list leaves the
    // row at -1 and keeps the old text and its cleared description.
    pohybRow_ = rowOf(pohyby_, sPohyb, [](const Row& r) { return r.code; });
    if (pohybRow_ < 0 && !pohyby_.isEmpty())
        pohybRow_ = 0;
    if (pohybRow_ >= 0) {
        sPohyb = text(pohyby_[pohybRow_].code);
        pohybPopis = pohyby_[pohybRow_].popis;
    }
    Vykony();
}

void CodeChoice::Vykony()
{
    vykony_.clear();
    vykonPopis.clear();
    Statement st = db_.prepare(
        QStringLiteral("select distinct C_Vykon.Vykon, C_Vykon.Popis, C_Podvykon.Pohyb from C_Vykon left join C_Podvykon "
                       "on C_Vykon.Vykon=C_Podvykon.Vykon")
        + (expedition_ ? QStringLiteral(" where C_Vykon.Vykon in (134, 141, 700)") : QString())
        + QStringLiteral(" order by C_Vykon.Vykon, C_Podvykon.Pohyb"));
    bool ok = false;
    // If sPohyb is not a number, ok is false and no Vykon is kept. The left join gives a null
    // Pohyb for a Vykon without any Podvykon rows, and the isNull check drops those.
    const qint64 pohyb = sPohyb.trimmed().toLongLong(&ok);
    while (st.step())
        if (ok && !st.isNull(2) && st.value(2).toLongLong() == pohyb)
            vykony_.append({st.value(0).toLongLong(), st.value(1).toString()});
    vykonRow_ = rowOf(vykony_, sVykon, [](const Row& r) { return r.code; });
    if (vykonRow_ < 0 && !vykony_.isEmpty())
        vykonRow_ = 0;
    if (vykonRow_ >= 0) {
        sVykon = text(vykony_[vykonRow_].code);
        vykonPopis = vykony_[vykonRow_].popis;
    }
    Podvykony();
}

void CodeChoice::Podvykony()
{
    podvykony_.clear();
    podvykonPopis.clear();
    Statement st = db_.prepare(
        QStringLiteral("select Podvykon, Popis, ID_Podvykon from C_Podvykon where Pohyb=? and Vykon=?")
        + (expedition_ ? QStringLiteral(" and ID_Podvykon in (1410313, 7000314)") : QString())
        + QStringLiteral(" and ID_Podvykon not in (7000112, 7000212) order by ID_Podvykon"));
    // Text that does not parse binds as 0 here instead of being rejected.
    st.bindAll({sPohyb.trimmed().toLongLong(), sVykon.trimmed().toLongLong()});
    while (st.step())
        podvykony_.append({st.value(0).toLongLong(), st.value(1).toString(), st.value(2).toLongLong()});
    // Matched by ID_Podvykon rather than by code, because sPodvykon holds the id.
    podvykonRow_ = rowOf(podvykony_, sPodvykon, [](const Row& r) { return r.id; });
    if (podvykonRow_ < 0 && !podvykony_.isEmpty())
        podvykonRow_ = 0;
    if (podvykonRow_ >= 0) {
        sPodvykon = text(podvykony_[podvykonRow_].id);
        podvykonPopis = podvykony_[podvykonRow_].popis;
    }
}

void CodeChoice::selectPohyb(int row)
{
    // A row outside the list is ignored and leaves every choice unchanged.
    if (row < 0 || row >= pohyby_.size())
        return;
    pohybRow_ = row;
    sPohyb = text(pohyby_[row].code);
    pohybPopis = pohyby_[row].popis;
    Vykony();
}

void CodeChoice::selectVykon(int row)
{
    if (row < 0 || row >= vykony_.size())
        return;
    vykonRow_ = row;
    sVykon = text(vykony_[row].code);
    vykonPopis = vykony_[row].popis;
    Podvykony();
}

void CodeChoice::selectPodvykon(int row)
{
    if (row < 0 || row >= podvykony_.size())
        return;
    podvykonRow_ = row;
    sPodvykon = text(podvykony_[row].id);
    podvykonPopis = podvykony_[row].popis;
}

void CodeChoice::Vybrane()
{
    qint64 a = 0;
    qint64 b = 0;
    // Without a chosen row, the typed text is used; non-numeric text counts as 0.
    if (pohybRow_ >= 0) {
        sPohyb = text(pohyby_[pohybRow_].code);
        a = pohyby_[pohybRow_].code;
    } else {
        a = sPohyb.trimmed().toLongLong();
    }
    if (vykonRow_ >= 0) {
        sVykon = text(vykony_[vykonRow_].code);
        b = vykony_[vykonRow_].code;
    } else {
        b = sVykon.trimmed().toLongLong();
    }
    const qint64 c = podvykonRow_ >= 0 ? podvykony_[podvykonRow_].code : 0;
    Statement st = db_.prepare(QStringLiteral("select ID_Podvykon, Popis from C_Podvykon where ID_Podvykon=?"));
    // The id is Vykon*10000 + Podvykon*100 + Pohyb. For example, Vykon 141, Podvykon 3 and Pohyb
    // 13 give 1410313. If no row has that id, sPodvykon and its description stay as they were.
    st.bindAll({b * 10000 + c * 100 + a});
    if (st.step()) {
        sPodvykon = text(st.value(0).toLongLong());
        podvykonPopis = st.value(1).toString();
    }
}

} // namespace kmenak
