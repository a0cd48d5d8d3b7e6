/*
 * Carries out the command line's work on production documents and delivery notes. Saving reads a
 * size-bounded JSON file and checks its unit, number, header and rows. It then moves the data
 * module's chain to the section, and to the document when its number exists there, or else opens a
 * new one, and hands the header and rows to ProductionDocument or DeliveryNote. Correcting,
 * accepting and showing first find an existing document by its four-part name, and the chain must
 * be placed before NaplnDataSet or NaplnDodList loads it. The commands return 0 or 1 and print the
 * names of written documents to out; bad input throws AppError, while refusals are reported
 * through the dialogs.
 */
#include "documents.h"

#include "app/deliverynote.h"
#include "app/productiondocument.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "base/inputfile.h"
#include "base/jsonerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace kmenak {

namespace {

// A document of 2,000 records, every column filled, is about 1 MiB; the
// bound keeps a stray file from taking the memory of the machine.
constexpr qint64 kMaxDocumentFile = 4 * 1024 * 1024;

// "Z/S/U" or "Z/S/U/N" as numbers; throws with the form when it is not.
QList<qint64> unitNumbers(const QString& text, int parts)
{
    // Items are trimmed and must parse as non-negative integers. Parsing stops at the first bad
    // item, so the count check catches it too. "1/2/3" gives [1, 2, 3]; with parts 3, "1/2/x"
    // stops at two numbers and "1/2/3/4" has four items, and both throw.
    const QStringList items = text.split(QLatin1Char('/'));
    QList<qint64> numbers;
    for (const QString& item : items) {
        bool ok = false;
        const qint64 n = item.trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            break;
        numbers.append(n);
    }
    if (items.size() != parts || numbers.size() != parts)
        throw AppError(parts == 3 ? QStringLiteral("Úsek „%1“ se zadává jako závod/středisko/úsek, např. 1/2/3.").arg(text)
                                  : QStringLiteral("Doklad „%1“ se zadává jako závod/středisko/úsek/číslo, např. 1/2/3/7.")
                                        .arg(text));
    return numbers;
}

// Moves the data module's chain to the section.
void goToSection(TFGlobal& g, const QList<qint64>& unit)
{
    // The message uses the parsed numbers, so " 1/ 2/3" is reported as 1/2/3.
    const QString where = QStringLiteral("%1/%2/%3").arg(unit[0]).arg(unit[1]).arg(unit[2]);
    // The || stops at the first failed locate, so after an error the wider levels of the chain may
    // already have moved.
    if (!g.FDTZavod.locate(QStringLiteral("ID_Zavod"), {unit[0]})
        || !g.FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {unit[1]})
        || !g.FDTUsek.locate(QStringLiteral("ID_Usek"), {unit[2]}))
        throw AppError(QStringLiteral("Úsek %1 v databázi není.").arg(where));
}

// Skips element 0 of the key and joins elements 1 to 4, so (1, 2, 3, 4, 7) prints as 2/3/4/7; a
// missing element prints as an empty part.
QString documentName(const QVariantList& key)
{
    return QStringLiteral("%1/%2/%3/%4").arg(key.value(1).toString(), key.value(2).toString(), key.value(3).toString(),
                                             key.value(4).toString());
}

// Moves the chain to the production document or the delivery note.
void goToDocument(TFGlobal& g, const QString& text, bool note = false)
{
    // The first three numbers choose the section, and the fourth is looked up as ID_Doklad in the
    // note table or the production table.
    const QList<qint64> numbers = unitNumbers(text, 4);
    goToSection(g, numbers);
    TableDataSet& table = note ? g.FDTDodaciList : g.FDTVyrobniList;
    if (!table.locate(QStringLiteral("ID_Doklad"), {numbers[3]}))
        throw AppError((note ? QStringLiteral("Dodací list %1 v databázi není.") : QStringLiteral("Výrobní doklad %1 v databázi není."))
                           .arg(text));
}

// The JSON document of a file: its section chosen in the chain, its
// number checked.
struct JsonDocument {
    QJsonObject object;
    // Empty when the file gives no number or gives null.
    std::optional<qint64> number;
};

// The file is read within kMaxDocumentFile and checked to be a JSON object. Its unit is parsed and
// the chain moved to that section before the number is checked, so a caller's later locate of the
// number runs in that section.
JsonDocument readDocument(TFGlobal& g, const QString& file)
{
    const QByteArray bytes = readInputFile(file, kMaxDocumentFile);
    // A file holding only whitespace gets its own message instead of a parse error.
    if (bytes.trimmed().isEmpty())
        throw AppError(QStringLiteral("Soubor %1 je prázdný; doklad je objekt JSON ve složených závorkách { }.").arg(file));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("Soubor %1 není platný JSON, %2. Opravte ho a příkaz spusťte znovu.")
                           .arg(file, jsonErrorText(bytes, error)));
    if (!json.isObject())
        throw AppError(QStringLiteral("Soubor %1 neobsahuje doklad: celý soubor musí být jeden objekt JSON "
                                      "ve složených závorkách { }.")
                           .arg(file));
    JsonDocument doc{json.object(), {}};
    if (!doc.object.value(QStringLiteral("unit")).isString())
        throw AppError(QStringLiteral("Dokladu chybí „unit“: závod/středisko/úsek."));
    goToSection(g, unitNumbers(doc.object.value(QStringLiteral("unit")).toString(), 3));
    const QJsonValue number = doc.object.value(QStringLiteral("number"));
    if (!number.isUndefined() && !number.isNull()) {
        // Only a JSON number of at least 1 with no fraction passes. 7 is kept, 0 fails the bound,
        // 7.5 fails because toInteger returns 0 for it, and "7" written as a string is not a
        // number.
        if (!number.isDouble() || number.toDouble() < 1 || number.toDouble() != double(number.toInteger()))
            throw AppError(QStringLiteral("„number“ musí být kladné celé číslo."));
        doc.number = number.toInteger();
    }
    return doc;
}

// The objects of a list member ("records", "lines").
QList<QVariantMap> rowsOf(const QJsonObject& doc, const QString& member, const QString& what)
{
    QList<QVariantMap> rows;
    const QJsonValue list = doc.value(member);
    // An absent member gives no rows, and any value that is not an array throws. Elements are
    // numbered from 1 in the error, so a bad third element is reported as 3.
    if (!list.isUndefined() && !list.isArray())
        throw AppError(QStringLiteral("„%1“ musí být seznam.").arg(member));
    for (const QJsonValue& r : list.toArray()) {
        if (!r.isObject())
            throw AppError(QStringLiteral("%1 %2 není objekt JSON.").arg(what).arg(rows.size() + 1));
        rows.append(r.toObject().toVariantMap());
    }
    return rows;
}

QVariantMap headerOf(const QJsonObject& doc)
{
    const QJsonValue header = doc.value(QStringLiteral("header"));
    // An absent header gives an empty map.
    if (!header.isUndefined() && !header.isObject())
        throw AppError(QStringLiteral("„header“ musí být objekt JSON."));
    return header.toObject().toVariantMap();
}

// The three documents of a correction or an acceptance, printed; 1 when
// there are none.
int printed(const std::optional<DocumentEditor::Correction>& made, QTextStream& out)
{
    // Prints superseded, correction and replacement, one per line, in that order.
    if (!made)
        return 1;
    out << documentName(made->superseded) << '\n'
        << documentName(made->correction) << '\n'
        << documentName(made->replacement) << '\n';
    return 0;
}

// --confirm without a year or month: the screens write such a document
// open, but a script that reads the exit code would write it again.
int refusedUnconfirmable(TFGlobal& g)
{
    g.dialogs().message(QStringLiteral("Doklad nelze potvrdit, chybí rok nebo měsíc; nic se nezapsalo. Doplňte je, "
                                       "nebo doklad zapište bez --confirm."));
    return 1;
}

// The exit code of a save and the document printed when it was written.
int savedAs(SaveResult result, bool confirm, const QVariantList& key, QTextStream& out)
{
    // Saved and Confirmed both print the name, but the exit code is 0 only for Confirmed, or for
    // Saved when no confirmation was asked. Saved under --confirm prints the name and still
    // returns 1; any other result prints nothing and returns 1.
    if (result == SaveResult::Saved || result == SaveResult::Confirmed)
        out << documentName(key) << '\n';
    return result == SaveResult::Confirmed || (!confirm && result == SaveResult::Saved) ? 0 : 1;
}

} // namespace

int productionSave(TFGlobal& g, const QString& file, bool confirm, bool allowEmpty, QTextStream& out)
{
    // When this returns, the chain is already on the file's section.
    const JsonDocument doc = readDocument(g, file);
    const QList<QVariantMap> records = rowsOf(doc.object, QStringLiteral("records"), QStringLiteral("Záznam"));
    ProductionDocument document(g);
    // With no number, or with one not found in this section, a new document is opened; a found
    // number leaves the chain on the existing document, whose working data are then filled from
    // the file.
    if (!doc.number || !g.FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {*doc.number})) {
        // If NovyVyrobniList fails, the command ends with 1.
        if (!g.services().documents.NovyVyrobniList())
            return 1;
        // The given number becomes both ID_Doklad and Davka of the new header.
        if (doc.number) {
            g.FDTVyrobniList.setValue(QStringLiteral("ID_Doklad"), *doc.number);
            g.FDTVyrobniList.setValue(QStringLiteral("Davka"), *doc.number);
        }
    }
    // Loads the header the chain is on, new or found, before the file's header and records are
    // laid over it.
    document.NaplnDataSet();
    document.fillWorking(headerOf(doc.object), records);
    // A forgotten "records" would silently empty an open document.
    if (records.isEmpty() && !allowEmpty) {
        g.dialogs().message(QStringLiteral("Soubor %1 nemá žádné záznamy („records“); doklad bez záznamů (a otevřený "
                                           "doklad téhož čísla by o své záznamy přišel) se zapíše jen s volbou --empty. "
                                           "Nic se nezapsalo.")
                                .arg(file));
        return 1;
    }
    // Checked before ZapisDoklad, so a refused confirmation writes nothing.
    if (confirm && !document.confirmable())
        return refusedUnconfirmable(g);
    const SaveResult result = document.ZapisDoklad(confirm);
    // The key is read after the save, so the printed name is that of the document as written.
    return savedAs(result, confirm, document.currentKey(), out);
}

int productionCorrect(TFGlobal& g, const QString& text, QTextStream& out)
{
    // Throws AppError when the name is malformed or the document is not in the database.
    goToDocument(g, text);
    ProductionDocument document(g);
    document.NaplnDataSet();
    // The correct flag from NastavZamceni decides whether a correction is allowed; when it is
    // false, a message is shown and nothing is made.
    if (!document.NastavZamceni().correct) {
        g.dialogs().message(QStringLiteral("Výrobní doklad %1 nelze opravit odpočtem: opravit lze jen potvrzený "
                                           "doklad, který sám není opravou ani opravený.").arg(text));
        return 1;
    }
    // Naming the document is the answer to the question.
    const auto made = document.OpravaOdpoctem(false);
    return printed(made, out);
}

int productionShow(TFGlobal& g, const QString& text, QTextStream& out)
{
    goToDocument(g, text);
    ProductionDocument document(g);
    document.NaplnDataSet();
    // Always returns 0; when the document cannot be found, goToDocument throws instead.
    out << document.text();
    return 0;
}

int noteSave(TFGlobal& g, const QString& file, bool confirm, bool allowEmpty, QTextStream& out)
{
    const JsonDocument doc = readDocument(g, file);
    const QList<QVariantMap> lines = rowsOf(doc.object, QStringLiteral("lines"), QStringLiteral("Řádek"));
    DeliveryNote note(g);
    // The same choice as in productionSave: an absent or unknown number opens a new note, with
    // ID_Doklad and Davka set to the number when one is given.
    if (!doc.number || !g.FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {*doc.number})) {
        if (!g.services().documents.NovyDodaciList())
            return 1;
        if (doc.number) {
            g.FDTDodaciList.setValue(QStringLiteral("ID_Doklad"), *doc.number);
            g.FDTDodaciList.setValue(QStringLiteral("Davka"), *doc.number);
        }
    }
    note.NaplnDodList();
    note.fillWorking(headerOf(doc.object), lines);
    // A forgotten "lines" would silently empty an open note.
    if (lines.isEmpty() && !allowEmpty) {
        g.dialogs().message(QStringLiteral("Soubor %1 nemá žádné řádky („lines“); dodací list bez řádků (a otevřený "
                                           "list téhož čísla by o své řádky přišel) se zapíše jen s volbou --empty. "
                                           "Nic se nezapsalo.")
                                .arg(file));
        return 1;
    }
    // As with production documents, a note is refused before anything is written.
    if (confirm && !note.confirmable())
        return refusedUnconfirmable(g);
    const SaveResult result = note.ZapisDodList(confirm);
    return savedAs(result, confirm, note.currentKey(), out);
}

int noteCorrect(TFGlobal& g, const QString& text, QTextStream& out)
{
    goToDocument(g, text, true);
    DeliveryNote note(g);
    note.NaplnDodList();
    // Here the correct flag from NastavOvladani decides.
    if (!note.NastavOvladani().correct) {
        g.dialogs().message(QStringLiteral("Dodací list %1 nelze opravit odpočtem: opravit lze jen potvrzený list "
                                           "s řádky, který sám není opravou ani opravený.").arg(text));
        return 1;
    }
    // Naming the document is the answer to the question.
    const auto made = note.OpravaOdpoctem(false);
    return printed(made, out);
}

int noteAccept(TFGlobal& g, const QString& text, const QString& id, const QStringList& accepted, QTextStream& out)
{
    goToDocument(g, text, true);
    DeliveryNote note(g);
    note.NaplnDodList();
    QList<double> received;
    // Each accepted value is parsed by receivedQuantity together with its 1-based position, so
    // three values are given positions 1, 2 and 3.
    for (const QString& m3 : accepted)
        received.append(DeliveryNote::receivedQuantity(int(received.size()) + 1, m3));
    // Naming the note is the answer to the question.
    const auto made = note.ZapisElPrejimku(id, received, false);
    // Returns 1 when the acceptance made no documents.
    return printed(made, out);
}

int noteShow(TFGlobal& g, const QString& text, QTextStream& out)
{
    goToDocument(g, text, true);
    DeliveryNote note(g);
    note.NaplnDodList();
    // Returns 0 unless goToDocument threw.
    out << note.text();
    return 0;
}

} // namespace kmenak
