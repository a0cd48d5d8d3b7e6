/*
 * Builds the two files of an EUDR statement from traced wood origins and writes them to disk
 * together. buildEudr first collects every gap: stand groups without a shape, origins that cannot
 * be traced, undated records and plots with no harvest month. It throws them as one AppError
 * before reading anything else. Only then does it read the producer, turn each plot's stored
 * geometry into a Feature, group assortment volumes by HS heading, derive harvest ranges and look
 * up species names. writeEudr commits the summary before the GeoJSON and puts the old summary back
 * when the GeoJSON's commit fails.
 */
#include "eudr/eudrexport.h"

#include "base/error.h"
#include "base/jsonerror.h"
#include "base/safefile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace kmenak {

namespace {

// Scales by 10^decimals, rounds, then scales back; 2.34567 with 2 decimals gives round(234.567) =
// 235, then 2.35. std::round sends exact halves away from zero.
double rounded(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// The stand group as the plan names it, every part of its key: a stand
// group's own designation often repeats in every compartment.
QString plotText(const TracedPlot& p)
{
    // trimmed() drops the trailing space when unitName is empty. Dílec, porost and PSK are added
    // only when present: odd 12, dil "a", por "", psk "3" gives "LHC …, oddělení 12, dílec a, PSK
    // 3".
    QStringList parts{QStringLiteral("LHC %1 %2").arg(p.key.lhcKod).arg(p.unitName).trimmed(),
                      QStringLiteral("oddělení %1").arg(p.key.odd)};
    if (!p.key.dil.isEmpty())
        parts.append(QStringLiteral("dílec %1").arg(p.key.dil));
    if (!p.key.por.isEmpty())
        parts.append(QStringLiteral("porost %1").arg(p.key.por));
    if (!p.key.psk.isEmpty())
        parts.append(QStringLiteral("PSK %1").arg(p.key.psk));
    return parts.join(QStringLiteral(", "));
}

// 202403 splits into year 2024 and month 3, giving "2024-03-01"; a month part outside 1 to 12
// makes an invalid date.
QString monthStart(int yyyymm) { return QDate(yyyymm / 100, yyyymm % 100, 1).toString(Qt::ISODate); }

QString monthEnd(int yyyymm)
{
    const QDate first(yyyymm / 100, yyyymm % 100, 1);
    // The last day is the first plus daysInMonth − 1; for 202402 that is 29 − 1 days on, so
    // "2024-02-29".
    return first.addDays(first.daysInMonth() - 1).toString(Qt::ISODate);
}

// A file's bytes into a SafeFile, which can then put them back.
void copyInto(SafeFile& out, const QString& from)
{
    QFile in(from);
    // errno is cleared so that systemErrorText sees only what the open itself set.
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor %1 nelze přečíst: %2")
                            .arg(QDir::toNativeSeparators(from), systemErrorText(errno, in.errorString())));
    QByteArray chunk;
    // Reads in 1 MiB chunks (1 << 20 bytes); an empty chunk ends the loop both at the end of the
    // file and on a read error, which the check below tells apart.
    while (!(chunk = in.read(1 << 20)).isEmpty())
        out.write(chunk);
    if (in.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(QDir::toNativeSeparators(from), in.errorString()));
}

} // namespace

int hsHeading(const QString& assortmentName)
{
    const QString n = assortmentName.toLower();
    // The name is matched as lowercase substrings. "Palivo měkké" gives 4401, and any other name
    // gives 4403, including an empty one from an assortment missing in the price list.
    return n.contains(QStringLiteral("palivo")) || n.contains(QStringLiteral("odpadov")) ? 4401 : 4403;
}

QString summaryPathFor(const QString& geoJsonPath)
{
    QString base = geoJsonPath;
    // Only the first matching suffix is cut, ignoring case, with ".geojson" tried before ".json".
    // So "a.GeoJSON" becomes "a.souhrn.json", and "a.txt" becomes "a.txt.souhrn.json".
    for (const QString& suffix : {QStringLiteral(".geojson"), QStringLiteral(".json")})
        if (base.endsWith(suffix, Qt::CaseInsensitive)) {
            base.chop(suffix.size());
            break;
        }
    return base + QStringLiteral(".souhrn.json");
}

EudrFiles buildEudr(const Traced& traced, Database& stock, Database& codeLists, Database& map)
{
    // Every gap is named at once, so one round of fixing is enough.
    QStringList gaps;
    // Holds only the shapes found; since any missing one adds a gap and the function throws, past
    // that throw shapes[i] and planNotes[i] belong to traced.plots[i].
    std::vector<Plot> shapes;
    // A stand the plan no longer has keeps its own shape (the wood came from
    // there), but the statement says so.
    std::vector<QString> planNotes;
    EudrFiles files;
    for (const TracedPlot& p : traced.plots) {
        if (auto plot = findPlot(map, p.key)) {
            shapes.push_back(*plot);
            planNotes.push_back(outOfPlanNote(map, p.key));
            // A non-empty note also reaches the user through files.notes, prefixed with the stand
            // group's text.
            if (!planNotes.back().isEmpty())
                files.notes.append(QStringLiteral("%1: %2").arg(plotText(p), planNotes.back()));
            continue;
        }
        // The reason the map recorded for refusing the shape, added in parentheses when there is
        // one.
        const QString why = refusalOf(map, p.key);
        gaps.append(QStringLiteral("porostní skupina %1 nemá v mapě tvar%2")
                        .arg(plotText(p), why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
    }
    for (const QString& u : traced.untraceable)
        gaps.append(QStringLiteral("původ nelze dohledat: %1").arg(u));
    // Undated entries arrive as ready-made messages and are taken as they are.
    gaps += traced.undated;
    for (const TracedPlot& p : traced.plots)
        if (p.firstMonth == 0 && (traced.saleMonth % 100 < 1 || traced.saleMonth % 100 > 12)) {
            // Sold standing: the sale's month is the harvest's.
            gaps.append(QStringLiteral("%1 nemá vyplněný měsíc, porostní skupina %2 tak nemá datum těžby")
                            .arg(traced.title, plotText(p)));
        }
    // With nothing traced at all, an empty statement would look complete, so that is a gap too.
    if (traced.plots.empty() && traced.untraceable.isEmpty())
        gaps.append(QStringLiteral("nebyla nalezena žádná porostní skupina"));
    if (!gaps.isEmpty())
        throw AppError(QStringLiteral("Export EUDR (%1) nebyl vytvořen, údaje nejsou úplné:\n- %2")
                           .arg(traced.title, gaps.join(QStringLiteral("\n- "))));

    // The producer name goes into every Feature and into the summary as the operator.
    const QString producer =
        stock.scalar(QStringLiteral("select Nazev from Podnik where ID_podnik=?"), {traced.podnik}).toString();

    QJsonArray features;
    for (std::size_t i = 0; i < traced.plots.size(); ++i) {
        const TracedPlot& p = traced.plots[i];
        QJsonParseError error;
        // The geometry is parsed back from the map's text. Text that does not parse is reported
        // with jsonErrorText. Text that parses but is not an object says so, with the advice to
        // load the plan data again.
        const QJsonDocument geometry = QJsonDocument::fromJson(shapes[i].geometry.toUtf8(), &error);
        if (!geometry.isObject())
            throw AppError(QStringLiteral("Tvar porostní skupiny %1 v mapě není platný GeoJSON, %2. Načtěte znovu "
                                          "data LHP/LHO.")
                               .arg(plotText(p), error.error == QJsonParseError::NoError
                                                     ? QStringLiteral("není to objekt")
                                                     : jsonErrorText(shapes[i].geometry.toUtf8(), error)));
        // The shape is kept even for small plots: a polygon is always
        // accepted, a point only up to 4 ha.
        features.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("Feature")},
            {QStringLiteral("geometry"), geometry.object()},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("ProducerName"), producer},
                         {QStringLiteral("ProducerCountry"), QStringLiteral("CZ")},
                         {QStringLiteral("ProductionPlace"), plotText(p)},
                         {QStringLiteral("Area"), rounded(shapes[i].areaHa, 4)}}}});
    }
    const QJsonObject collection{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                                 {QStringLiteral("features"), features}};

    // The statement's other fields.
    std::map<int, std::pair<double, QJsonArray>> byHeading;
    double total = 0;
    // byHeading is a std::map, so commodities come out in ascending heading order, 4401 before
    // 4403. Each entry holds the heading's m3 sum and its assortments. total sums every assortment
    // regardless of heading.
    for (const auto& [kod, m3] : traced.assortmentM3) {
        const QString name =
            stock.scalar(QStringLiteral("select Popis from CenikSortimentu where Kod=?"), {kod}).toString();
        // operator[] creates an entry with a zero sum the first time a heading appears; the
        // bindings are references into that entry.
        auto& [sum, list] = byHeading[hsHeading(name)];
        sum += m3;
        total += m3;
        list.append(QJsonObject{{QStringLiteral("assortment"), kod},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("quantityM3"), rounded(m3, 2)}});
    }
    QJsonArray commodities;
    // The description depends only on the heading: 4401 is fuelwood and waste wood, any other
    // heading is roundwood.
    for (const auto& [hs, entry] : byHeading)
        commodities.append(QJsonObject{
            {QStringLiteral("hsHeading"), QString::number(hs)},
            {QStringLiteral("description"), hs == 4401 ? QStringLiteral("Palivové dříví, dřevní odpad")
                                                       : QStringLiteral("Surové dříví (kulatina, vláknina)")},
            {QStringLiteral("quantityM3"), rounded(entry.first, 2)},
            {QStringLiteral("assortments"), entry.second}});

    // A std::set, so each species is looked up once and listed in ascending code order.
    std::set<int> speciesCodes;
    // first = 0 means not yet set, so std::min applies only from the second plot on. For ranges
    // 202401–202403 and 202311–202312 the result is first 202311, last 202403.
    int first = 0, last = 0;
    QJsonArray plots;
    for (std::size_t i = 0; i < traced.plots.size(); ++i) {
        const TracedPlot& p = traced.plots[i];
        // A stand sold standing has no felling record: the sale's month is
        // the harvest's.
        const int from = p.firstMonth ? p.firstMonth : traced.saleMonth;
        const int to = p.lastMonth ? p.lastMonth : traced.saleMonth;
        first = first ? std::min(first, from) : from;
        last = std::max(last, to);
        QJsonArray species;
        for (const auto& [drevina, m3] : p.speciesM3) {
            speciesCodes.insert(drevina);
            species.append(QJsonObject{{QStringLiteral("code"), drevina}, {QStringLiteral("fellingM3"), rounded(m3, 2)}});
        }
        QJsonObject plot{{QStringLiteral("productionPlace"), plotText(p)},
                         {QStringLiteral("fellingM3"), rounded(p.fellingM3, 2)},
                         {QStringLiteral("species"), species},
                         {QStringLiteral("harvestFrom"), monthStart(from)},
                         {QStringLiteral("harvestTo"), monthEnd(to)},
                         {QStringLiteral("via"), QJsonArray::fromStringList(p.via)}};
        if (!planNotes[i].isEmpty())
            plot.insert(QStringLiteral("planNote"), planNotes[i]);
        plots.append(plot);
    }
    QJsonArray species;
    // A species missing from C_Drevina is still listed under its code, with empty abbreviation and
    // names.
    for (int drevina : speciesCodes) {
        Statement st = codeLists.prepare(
            QStringLiteral("select CKOD, POPIS_CS, POPIS_INT from C_Drevina where NKOD=?"));
        st.bindAll({drevina});
        const bool known = st.step();
        species.append(QJsonObject{{QStringLiteral("code"), drevina},
                                   {QStringLiteral("abbreviation"), known ? st.value(0).toString() : QString()},
                                   {QStringLiteral("commonName"), known ? st.value(1).toString() : QString()},
                                   {QStringLiteral("scientificName"), known ? st.value(2).toString() : QString()}});
    }
    const QJsonObject summary{
        {QStringLiteral("document"), traced.title},
        {QStringLiteral("operator"), producer},
        {QStringLiteral("countryOfProduction"), QStringLiteral("CZ")},
        {QStringLiteral("quantityM3"), rounded(total, 2)},
        {QStringLiteral("commodities"), commodities},
        {QStringLiteral("species"), species},
        {QStringLiteral("harvestFrom"), monthStart(first)},
        {QStringLiteral("harvestTo"), monthEnd(last)},
        {QStringLiteral("harvestDateNote"),
         QStringLiteral("Kniha vede těžbu po měsících výrobních listů: data jsou první a poslední den těchto měsíců.")},
        {QStringLiteral("plots"), plots}};
    // Compact: the upload has a size limit and many plots add up.
    files.geoJson = QJsonDocument(collection).toJson(QJsonDocument::Compact);
    // Unlike the GeoJSON, the summary is indented.
    files.summary = QJsonDocument(summary).toJson(QJsonDocument::Indented);
    return files;
}

void writeEudr(const EudrFiles& files, const QString& geoJsonPath)
{
    // Written as one: both targets are checked and both files are on the
    // disk before the first rename. The GeoJSON is what gets uploaded, so it
    // never stands without its summary: the summary goes first, and is put
    // back as it was when the GeoJSON cannot follow.
    const QString summaryPath = summaryPathFor(geoJsonPath);
    SafeFile geo(geoJsonPath);
    SafeFile summary(summaryPath);
    // When a summary already exists, a copy of it is written and prepared before any commit, ready
    // to be committed back.
    std::optional<SafeFile> oldSummary;
    if (QFileInfo::exists(summaryPath)) {
        oldSummary.emplace(summaryPath);
        copyInto(*oldSummary, summaryPath);
        oldSummary->prepare();
    }
    // All writes and prepares come before the first commit, so a failure up to here commits
    // neither file.
    geo.write(files.geoJson);
    summary.write(files.summary);
    geo.prepare();
    summary.prepare();
    summary.commit();
    try {
        // Only this commit failing undoes the summary just committed.
        geo.commit();
    } catch (...) {
        // The summary goes back to what it was; the GeoJSON's failure is the
        // one told.
        try {
            // With no earlier summary, the new one is removed instead, so no summary stands
            // without its GeoJSON.
            if (oldSummary)
                oldSummary->commit();
            else
                QFile::remove(summaryPath);
        } catch (const Error&) {
        }
        // Restore failures of type Error are swallowed, and the original exception is rethrown.
        throw;
    }
}

} // namespace kmenak
