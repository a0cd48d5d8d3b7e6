/*
 * Runs the production-document commands of the command line. Each command positions the global
 * data module's plant/centre/section/document chain by locating rows, then loads a
 * ProductionDocument from that position and calls its routines. Saving reads a size-checked JSON
 * file, locates the section, loads or creates the document, fills its working header and records
 * and writes it. Correction and display first locate an existing document from its four-part name.
 * Input errors throw AppError or FileError; refusals from the document routines return 1.
 */
#include "production.h"

#include "app/productiondocument.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "base/inputfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kmenak {

namespace {

// A document file is a few thousand records at most.
constexpr qint64 kMaxDocumentFile = 64 * 1024 * 1024;

// "Z/S/U" or "Z/S/U/N" as numbers; throws with the form when it is not.
QList<qint64> unitNumbers(const QString& text, int parts)
{
    // Each part must parse as a non-negative integer after trimming, and the loop stops at the
    // first that does not. So "1/x/3" yields two numbers and fails the count check below, as does
    // "1/2/3/7" when three parts are wanted.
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
    const QString where = QStringLiteral("%1/%2/%3").arg(unit[0]).arg(unit[1]).arg(unit[2]);
    // Rows are located in the order plant, centre, section; the first failure ends the chain, and
    // the message names the whole unit.
    if (!g.FDTZavod.locate(QStringLiteral("ID_Zavod"), {unit[0]})
        || !g.FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {unit[1]})
        || !g.FDTUsek.locate(QStringLiteral("ID_Usek"), {unit[2]}))
        throw AppError(QStringLiteral("Úsek %1 v databázi není.").arg(where));
}

// Moves the chain to the document.
void goToDocument(TFGlobal& g, const QString& text)
{
    const QList<qint64> numbers = unitNumbers(text, 4);
    goToSection(g, numbers);
    if (!g.FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {numbers[3]}))
        throw AppError(QStringLiteral("Výrobní doklad %1 v databázi není.").arg(text));
}

// Joins elements 1 to 4 of a document key with slashes; element 0 is not printed, and a missing
// element becomes an empty part.
QString documentName(const QVariantList& key)
{
    return QStringLiteral("%1/%2/%3/%4").arg(key.value(1).toString(), key.value(2).toString(), key.value(3).toString(),
                                             key.value(4).toString());
}

} // namespace

int productionSave(TFGlobal& g, const QString& file, bool confirm, QTextStream& out)
{
    // The size limit is checked before the whole file is read into memory.
    checkInputFile(file, kMaxDocumentFile);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor %1 nelze číst.").arg(file));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(f.readAll(), &error);
    if (json.isNull() || !json.isObject())
        throw AppError(QStringLiteral("Soubor %1 není dokument JSON: %2.").arg(file, error.errorString()));
    const QJsonObject doc = json.object();
    if (!doc.value(QStringLiteral("unit")).isString())
        throw AppError(QStringLiteral("Dokladu chybí „unit“: závod/středisko/úsek."));
    goToSection(g, unitNumbers(doc.value(QStringLiteral("unit")).toString(), 3));

    const QJsonValue number = doc.value(QStringLiteral("number"));
    // An absent or null number creates a new document with its own number. Otherwise the number
    // must be a whole number of at least 1: 7 passes, 7.5 fails because toInteger gives 0 for it,
    // and 0 fails the lower bound.
    if (!number.isUndefined() && !number.isNull() && (!number.isDouble() || number.toDouble() < 1
                                                      || number.toDouble() != double(number.toInteger())))
        throw AppError(QStringLiteral("„number“ musí být kladné celé číslo."));
    ProductionDocument document(g);
    // A given number that already exists in the section reopens that document; an unknown number
    // becomes the new document's number and batch.
    if (!number.isUndefined() && !number.isNull()
        && g.FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {number.toInteger()})) {
        document.NaplnDataSet();
    } else {
        if (!g.NovyVyrobniList())
            return 1;
        if (!number.isUndefined() && !number.isNull()) {
            g.FDTVyrobniList.setValue(QStringLiteral("ID_Doklad"), number.toInteger());
            g.FDTVyrobniList.setValue(QStringLiteral("Davka"), number.toInteger());
        }
        document.NaplnDataSet();
    }
    QList<QVariantMap> records;
    const QJsonValue list = doc.value(QStringLiteral("records"));
    if (!list.isUndefined() && !list.isArray())
        throw AppError(QStringLiteral("„records“ musí být seznam záznamů."));
    // A missing records array iterates as empty; the record positions in the message count from 1.
    for (const QJsonValue& r : list.toArray()) {
        if (!r.isObject())
            throw AppError(QStringLiteral("Záznam %1 není objekt JSON.").arg(records.size() + 1));
        records.append(r.toObject().toVariantMap());
    }
    const QJsonValue header = doc.value(QStringLiteral("header"));
    if (!header.isUndefined() && !header.isObject())
        throw AppError(QStringLiteral("„header“ musí být objekt JSON."));
    // A missing header is passed on as an empty map.
    document.fillWorking(header.toObject().toVariantMap(), records);

    const ProductionDocument::SaveResult result = document.ZapisDoklad(confirm);
    // With confirm, only a confirmed result counts as done: a result of Saved still prints the
    // name but returns 1, because the confirmation did not happen.
    const bool done = result == ProductionDocument::SaveResult::Confirmed
                      || (!confirm && result == ProductionDocument::SaveResult::Saved);
    if (result == ProductionDocument::SaveResult::Saved || result == ProductionDocument::SaveResult::Confirmed)
        out << documentName(document.currentKey()) << '\n';
    return done ? 0 : 1;
}

int productionCorrect(TFGlobal& g, const QString& text, QTextStream& out)
{
    goToDocument(g, text);
    ProductionDocument document(g);
    document.NaplnDataSet();
    if (!document.NastavZamceni().correct) {
        g.dialogs().message(QStringLiteral("Výrobní doklad %1 nelze opravit odpočtem: opravit lze jen potvrzený "
                                           "doklad, který sám není opravou ani opravený.").arg(text));
        return 1;
    }
    const auto made = document.OpravaOdpoctem();
    if (!made)
        return 1;
    out << documentName(made->superseded) << '\n'
        << documentName(made->correction) << '\n'
        << documentName(made->replacement) << '\n';
    return 0;
}

int productionShow(TFGlobal& g, const QString& text, QTextStream& out)
{
    goToDocument(g, text);
    ProductionDocument document(g);
    document.NaplnDataSet();
    out << document.text();
    return 0;
}

} // namespace kmenak
