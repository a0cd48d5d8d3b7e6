#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

namespace kmenak {

class Database;
class DataSet;

// The two kinds of documents a section keeps.
enum class DocumentKind {
    Production, // VyrobniList, its records in Vykon
    Delivery,   // DodaciList, its lines in Dodavka
};

// The number a new document of the section (ID_Podnik, ID_Zavod,
// ID_Stredisko, ID_Usek) gets: the smallest positive number no document of
// that kind in the section uses, so numbers freed by deletions are reused;
// 1 in a section without documents.
qint64 freeDocumentNumber(Database& db, DocumentKind kind, const QVariantList& section);

// What is wrong with the header row being edited in ds (VyrobniList or
// DodaciList): a year outside 1900 to 2100, a month outside 1 to 12, a
// negative batch. Empty when nothing is; an empty cell is no fault.
QString documentHeaderProblem(const DataSet& ds);

// The locality types of the code list C_lokalita as (code, description),
// ordered by code.
QList<QPair<qint64, QString>> localityTypes(Database& codeLists);
// The hint of a locality type code among those types: its description and
// what it means ("OM — odvozní místo"); empty for an empty cell or a code
// that is not listed.
QString localityTypeHint(const QList<QPair<qint64, QString>>& types, const QVariant& code);

} // namespace kmenak
