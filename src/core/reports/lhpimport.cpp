/*
 * Reads a forest plan in the ISLH exchange format as an XML stream into in-memory tables of
 * storeys, species, stand-group shapes and refused shapes, and then stores them in the stock
 * database in one transaction. PlanReader walks the elements with a stack of levels. It collects
 * each PSK's points and checks and transforms the shape when that PSK closes. storeForestPlan
 * chooses where shapes go: nowhere, the server's own schema, or an attached SQLite map file, which
 * is set aside and made anew when it is unreadable. storeRows numbers the storeys so that existing
 * ones keep their ids, rewrites the rows and reports the storeys kept outside the plan.
 * ForestPlan::XmlToDb reads, stores, then reloads the stand list that fjprl and SeznJprl answer
 * from.
 */
#include "reports/lhpimport.h"

#include "base/error.h"
#include "base/inputfile.h"
#include "data/database.h"
#include "eudr/plotshape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

namespace kmenak {

namespace {

// The sentence that closes the import's error messages.
const QString kUnchanged = QStringLiteral("Data LHP/LHO zůstala beze změny.");

// What the XML reader found wrong, in Czech; the reader's own words follow
// the whole sentence.
QString xmlProblem(const QString& readerText)
{
    // The first pattern found in the reader's text wins, so longer phrases come before their
    // shorter forms, for example "XML declaration not at start" before "XML declaration", and the
    // catch-all "xpected" comes last. Fragments such as "ecursive" or "tandalone" match with
    // either case of the dropped first letter.
    static const std::pair<const char*, const char*> kKnown[] = {
        {"tag mismatch", "počáteční a koncová značka elementu si neodpovídají"},
        {"incorrectly encoded", "obsah není v kódování, které soubor uvádí"},
        {"invalid encoding name", "soubor uvádí kódování, které program nezná"},
        {"is unsupported", "soubor uvádí kódování, které program nezná"},
        {"expansion limit", "entita se rozvíjí do příliš mnoha znaků"},
        {"ecursive entity", "entita odkazuje sama na sebe"},
        {"Extra content", "za koncem dokumentu následuje další obsah"},
        {"Start tag expected", "soubor nezačíná elementem, není to dokument XML"},
        {"Invalid XML character", "soubor obsahuje znak, který XML nedovoluje"},
        {"Invalid XML name", "název elementu nebo atributu není platný název XML"},
        {"Invalid character reference", "odkaz na znak (&#…;) není platný"},
        {"Invalid entity", "soubor odkazuje na neznámou entitu"},
        {"not declared", "soubor používá entitu nebo předponu jmenného prostoru, která není deklarovaná"},
        {"unparsed entity", "soubor odkazuje na entitu, kterou nelze vložit"},
        {"external entity", "soubor odkazuje na vnější entitu"},
        {"redefined", "element má některý atribut dvakrát"},
        {"namespace declaration", "deklarace jmenného prostoru není platná"},
        {"XML declaration not at start", "hlavička <?xml …?> není na začátku souboru"},
        {"XML declaration", "hlavička <?xml …?> není platná"},
        {"XML version", "hlavička <?xml …?> uvádí verzi XML, kterou program nezná"},
        {"tandalone", "hlavička <?xml …?> není platná"},
        {"processing instruction", "instrukce pro zpracování (<?…?>) není platná"},
        {"PUBLIC identifier", "deklarace typu dokumentu není platná"},
        {"NDATA", "deklarace typu dokumentu není platná"},
        {"Sequence ']]>'", "text obsahuje znaky ]]>, které XML na tomto místě nedovoluje"},
        {"xpected", "na tomto místě je znak, který tam XML nedovoluje"},
    };
    // A case-sensitive substring search over the reader's English text.
    for (const auto& [english, czech] : kKnown)
        if (readerText.contains(QLatin1String(english)))
            return QString::fromUtf8(czech);
    // Used for any reader text that no pattern matches.
    return QStringLiteral("soubor není platný dokument XML");
}

// The level of an open element: one of those the import reads, or an element
// passed over together with everything below it.
// Under PSK, the shape: PSK_OBRAZ holds polygons P, alone or in a
// multi-polygon MP; a polygon's rings L (the first the exterior, the others
// holes) hold points B.
enum class Level : quint8 { Root, Lhc, Odd, Dil, Por, Psk, Etz, Drv, Obraz, MultiPolygon, Polygon, Ring, Point, Skipped };

// Children are recognised by their node name, prefix included and letter
// case kept; XML names hold no spaces, so there is nothing to trim.
Level childLevel(Level parent, QStringView name)
{
    // Each recognised level accepts only its fixed child names. Every other name, and every child
    // of a Skipped element (the default case), gives Skipped, so an unknown subtree is passed over
    // whole. Under Psk, for example, "PSK_OBRAZ" gives Obraz, but "psk_obraz" gives Skipped
    // because case is kept.
    switch (parent) {
    case Level::Root:
        return name == u"LHC" ? Level::Lhc : Level::Skipped;
    case Level::Lhc:
        return name == u"ODD" ? Level::Odd : Level::Skipped;
    case Level::Odd:
        return name == u"DIL" ? Level::Dil : Level::Skipped;
    case Level::Dil:
        return name == u"POR" ? Level::Por : Level::Skipped;
    case Level::Por:
        return name == u"PSK" ? Level::Psk : Level::Skipped;
    case Level::Psk:
        return name == u"ETZ" ? Level::Etz : (name == u"PSK_OBRAZ" ? Level::Obraz : Level::Skipped);
    case Level::Etz:
        return name == u"DRV" ? Level::Drv : Level::Skipped;
    case Level::Obraz:
        return name == u"MP" ? Level::MultiPolygon : (name == u"P" ? Level::Polygon : Level::Skipped);
    case Level::MultiPolygon:
        return name == u"P" ? Level::Polygon : Level::Skipped;
    case Level::Polygon:
        return name == u"L" ? Level::Ring : Level::Skipped;
    case Level::Ring:
        return name == u"B" ? Level::Point : Level::Skipped;
    default:
        return Level::Skipped; // DRV has nothing the import reads
    }
}

// An import's progress in thousandths, nine tenths of them reading.
constexpr qint64 kWhole = 1000;
// Reading reports 0 to 900 and storing reports 900 to 1000. Halfway through a 10 MB file, reading
// reports 900 * 5M / 10M = 450.
constexpr qint64 kReadShare = 900;

// Reads the plan in one pass. levels_ and names_ form a stack indexed by depth_. attributes_ holds
// the current element's attributes. shape_, shapeError_ and planArea_ belong to the open PSK.
// storedKeys_ refuses a second shape for the same key.
class PlanReader {
public:
    // The reader and the progress both use the same device: the reader reads it, and the progress
    // looks at its pos and size. Because group separators are rejected, a value like "1,000" is
    // not read as a number.
    PlanReader(QIODevice& device, const QString& fileName, const Progress& progress)
        : xml_(&device), device_(device), progress_(progress), fileName_(fileName)
    {
        decimal_.setNumberOptions(QLocale::RejectGroupSeparator);
    }

    ForestPlanData read()
    {
        ForestPlanData plan;
        bool lhcSeen = false;
        // Holds the ancestors' values; each ETZ copies it into a new storey.
        PlanStorey path; // the values of the open LHC, ODD, DIL, POR and PSK
        // When the size is not positive, no progress is reported while reading.
        const qint64 size = device_.size();
        // The counter starts at 0, so progress is also reported before the first token.
        for (quint32 tokens = 0; !xml_.atEnd(); ++tokens) {
            // Now and then: a plan with map geometry has millions of tokens.
            if (tokens % 4096 == 0 && size > 0)
                progress_.step(kReadShare * device_.pos() / size, kWhole);
            const QXmlStreamReader::TokenType token = xml_.readNext();
            // depth_ is lowered first, so levels_[depth_] is the element now closing. Closing a
            // PSK finishes its shape.
            if (token == QXmlStreamReader::EndElement) {
                --depth_;
                if (levels_[depth_] == Level::Psk)
                    finishShape(plan, path);
                continue;
            }
            // Text, comments and every other kind of token are ignored.
            if (token != QXmlStreamReader::StartElement)
                continue;

            // Every start element is pushed, skipped ones included, so that each EndElement pops
            // exactly one level. The outermost element is checked by rootLevel.
            const Level level = depth_ == 0 ? rootLevel() : childLevel(levels_[depth_ - 1], xml_.qualifiedName());
            push(level);
            // childLevel gives Point only under Ring, so the ring this point is appended to always
            // exists.
            if (level == Level::Point) {
                // The most frequent element: its one attribute is read in place.
                addPoint(xml_.attributes().value(QLatin1String("S")));
                continue;
            }
            if (level == Level::Polygon) {
                // Ring only occurs under Polygon, so the last polygon always exists when a ring is
                // appended.
                shape_.polygons.append(ShapePolygon());
                continue;
            }
            if (level == Level::Ring) {
                shape_.polygons.last().rings.append(ShapeRing());
                continue;
            }
            if (level == Level::Obraz || level == Level::MultiPolygon)
                continue;
            // Attributes are copied only for LHC, ODD, DIL, POR, PSK, ETZ and DRV, the levels
            // whose values are read.
            if (level != Level::Skipped && level != Level::Root)
                attributes_ = xml_.attributes();
            switch (level) {
            // Because plan is cleared at each LHC, a file with two LHC elements yields only the
            // second one's data.
            case Level::Lhc:
                // Every LHC starts the tables and the numbering afresh.
                lhcSeen = true;
                plan = {};
                path = {};
                storedKeys_.clear();
                path.lhcKod = wholeNumber(QStringLiteral("LHC_KOD"));
                path.lhcNaz = text(QStringLiteral("LHC_NAZ"));
                break;
            case Level::Odd:
                path.odd = wholeNumber(QStringLiteral("ODD"));
                break;
            case Level::Dil:
                path.dil = text(QStringLiteral("DIL"));
                break;
            case Level::Por:
                path.por = text(QStringLiteral("POR"));
                break;
            // Starts the PSK's shape state afresh. A plan area that cannot be read leaves
            // planArea_ empty instead of failing.
            case Level::Psk:
                path.psk = text(QStringLiteral("PSK"));
                shape_ = {};
                shapeError_.clear();
                planArea_ = lenientNumber(QStringLiteral("PSK_PLOCHA"));
                break;
            // The new storey's index is storeys.size() - 1, which its DRV children refer to. DRV
            // only occurs under ETZ, so that index is never -1.
            case Level::Etz: {
                PlanStorey storey = path;
                storey.etaz = text(QStringLiteral("ETAZ"));
                plan.storeys.append(std::move(storey));
                break;
            }
            case Level::Drv:
                // A species without its abbreviation is not stored, so its
                // other values are not looked at either.
                if (attributes_.hasAttribute(QStringLiteral("DR_ZKR")))
                    plan.species.append({int(plan.storeys.size()) - 1, text(QStringLiteral("DR_ZKR")),
                                         number(QStringLiteral("DR_ZAS_CEL"))});
                break;
            default:
                break;
            }
        }
        // atEnd also becomes true on an error, so the error has to be checked after the loop.
        if (xml_.hasError())
            failXml();
        if (!lhcSeen)
            throw AppError(QStringLiteral("Soubor %1 neobsahuje žádný element LHC, není v něm co načíst. %2")
                               .arg(fileName_, kUnchanged));
        return plan;
    }

private:
    // The root is recognised by its local name, whatever its letter case.
    Level rootLevel()
    {
        // name() is the local name without its prefix. For example, <x:DataIsLh> is accepted, and
        // the message shows the qualified name.
        const QString name = xml_.name().trimmed().toString();
        if (name.toUpper() != QLatin1String("DATAISLH"))
            throw AppError(QStringLiteral("Soubor %1 není ve výměnném formátu ISLH: jeho kořenový element je <%2>, "
                                          "očekává se <DATAISLH>. %3")
                               .arg(fileName_, xml_.qualifiedName().toString(), kUnchanged));
        return Level::Root;
    }

    // The names are kept only for messages; each depth reuses its string, so
    // the many elements of map geometry cost no allocation.
    void push(Level level)
    {
        // The arrays grow only when the depth exceeds every earlier depth; otherwise the slot is
        // overwritten. resize(0) keeps the string's capacity.
        if (depth_ == levels_.size()) {
            levels_.append(level);
            names_.append(QString());
        }
        levels_[depth_] = level;
        QString& name = names_[depth_];
        name.resize(0);
        name.append(xml_.qualifiedName());
        ++depth_;
    }

    // Only called while an element is open, so depth_ - 1 is valid.
    QString where() const
    {
        return QStringLiteral("Soubor %1, element <%2>, řádek %3")
            .arg(fileName_, names_[depth_ - 1])
            .arg(xml_.lineNumber());
    }

    // A premature end gets its own sentence. Any other error is put in Czech with the reader's
    // text added in parentheses. The place names the innermost open element when there is one.
    [[noreturn]] void failXml() const
    {
        const bool premature = xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError;
        const QString problem = premature ? QStringLiteral("soubor je neúplný, končí před koncem dokumentu XML")
                                          : xmlProblem(xml_.errorString());
        const QString place = depth_ > 0 ? QStringLiteral("v elementu <%1>").arg(names_[depth_ - 1])
                                         : QStringLiteral("mimo kořenový element");
        QString text = QStringLiteral("Soubor %1 nelze načíst: %2; %3, řádek %4, sloupec %5. %6")
                           .arg(fileName_, problem, place)
                           .arg(xml_.lineNumber())
                           .arg(xml_.columnNumber())
                           .arg(kUnchanged);
        if (!premature)
            text += QStringLiteral(" (XML: %1)").arg(xml_.errorString());
        throw AppError(text);
    }

    // A missing attribute gives an empty string.
    QString text(const QString& attribute) const { return attributes_.value(attribute).toString(); }

    // A point of the open ring; the first unreadable one is kept as the
    // shape's reason.
    void addPoint(QStringView s)
    {
        // Once one point is unreadable, the PSK's remaining points are not parsed.
        if (!shapeError_.isEmpty())
            return;
        const std::optional<SjtskPoint> point = parseSjtskPoint(s);
        if (!point) {
            shapeError_ = QStringLiteral("nečitelná souřadnice S=\"%1\" (řádek %2)").arg(s.toString()).arg(xml_.lineNumber());
            return;
        }
        shape_.polygons.last().rings.last().append(*point);
    }

    // At the end of a PSK: its shape checked and transformed, or refused.
    void finishShape(ForestPlanData& plan, const PlanStorey& path)
    {
        // A PSK with neither points nor an error leaves no trace. The checks run in this order: a
        // missing key part, an unreadable point, the shape check, a key that already has a shape,
        // and the transformation. The first failure is the refusal.
        if (shape_.isEmpty() && shapeError_.isEmpty())
            return;
        // The zeros only appear in the refusal for a missing LHC_KOD or ODD, which is marked
        // incomplete and so never written to the refused table.
        PlotKey key{path.lhcKod.value_or(0), path.odd.value_or(0), path.dil, path.por, path.psk};
        const auto refuse = [&](const QString& reason, bool keyComplete = true) {
            plan.refusals.append({key, reason, keyComplete});
        };
        if (!path.lhcKod || !path.odd)
            refuse(QStringLiteral("porostní skupině chybí LHC_KOD nebo ODD, tvar nelze přiřadit"), false);
        else if (!shapeError_.isEmpty())
            refuse(shapeError_);
        else if (const ShapeCheck check = checkShape(shape_); !check.problem.isEmpty())
            refuse(check.problem);
        else if (storedKeys_.contains(plotKeyText(key)))
            refuse(QStringLiteral("porostní skupina se stejným označením už tvar má"));
        else {
            // Built the first time a shape reaches this point, then reused for every later PSK.
            if (!transform_)
                transform_ = std::make_unique<SjtskToWgs84>();
            std::optional<QString> geometry = shapeGeoJson(shape_, *transform_);
            if (!geometry)
                refuse(QStringLiteral("souřadnice nelze převést do WGS 84"));
            else {
                storedKeys_.insert(plotKeyText(key));
                plan.plots.append({key, std::move(*geometry), check.areaHa, planArea_});
            }
        }
        shape_ = {};
        shapeError_.clear();
    }

    // The plan's own area: a value that is not a number is only not kept,
    // the file is not refused for it.
    std::optional<double> lenientNumber(const QString& attribute) const
    {
        // A value like "12,5", "abc" or an infinity gives no area.
        bool ok = false;
        const double d = decimal_.toDouble(attributes_.value(attribute).trimmed(), &ok);
        return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }

    // A missing or blank attribute gives nullopt. A value like "12a" or "1.5" throws, naming the
    // element and line.
    std::optional<qint64> wholeNumber(const QString& attribute) const
    {
        const QStringView value = attributes_.value(attribute).trimmed();
        if (value.isEmpty())
            return std::nullopt;
        bool ok = false;
        const qint64 n = value.toLongLong(&ok, 10);
        if (!ok)
            throw AppError(QStringLiteral("%1: atribut %2=\"%3\" není celé číslo. %4")
                               .arg(where(), attribute, value.toString(), kUnchanged));
        return n;
    }

    // Read in the C locale, so "1.5" is accepted and "1,5" throws. A missing or blank attribute
    // gives nullopt.
    std::optional<double> number(const QString& attribute) const
    {
        const QStringView value = attributes_.value(attribute).trimmed();
        if (value.isEmpty())
            return std::nullopt;
        bool ok = false;
        const double d = decimal_.toDouble(value, &ok);
        if (!ok || !std::isfinite(d))
            throw AppError(QStringLiteral("%1: atribut %2=\"%3\" není číslo (s desetinnou tečkou). %4")
                               .arg(where(), attribute, value.toString(), kUnchanged));
        return d;
    }

    QXmlStreamReader xml_;
    QIODevice& device_;
    const Progress& progress_;
    QXmlStreamAttributes attributes_; // of the element being read
    QString fileName_;
    QLocale decimal_ = QLocale::c();
    // Entries from depth_ onward are left from deeper elements that have already closed.
    QVector<Level> levels_;
    QVector<QString> names_;
    int depth_ = 0;
    PlotShape shape_; // of the open PSK
    QString shapeError_;
    std::optional<double> planArea_;
    // The key texts of the shapes accepted under the current LHC.
    QSet<QString> storedKeys_;
    std::unique_ptr<SjtskToWgs84> transform_; // built for the first shape
};

void bindText(Statement& st, int position, const QString& text) { st.bind(position, QVariant(text)); }

// nullopt binds NULL, a floating-point value binds a double, and any other value binds an int64.
template <class T>
void bindOptional(Statement& st, int position, const std::optional<T>& value)
{
    if (!value)
        st.bindNull(position);
    else if constexpr (std::is_floating_point_v<T>)
        st.bindDouble(position, *value);
    else
        st.bindInt64(position, *value);
}

} // namespace

// The device must already be open for reading.
ForestPlanData readForestPlan(QIODevice& device, const QString& fileName, const Progress& progress)
{
    return PlanReader(device, fileName, progress).read();
}

ForestPlanData readForestPlanFile(const QString& fileName, const Progress& progress)
{
    // Input checks that fail are rethrown with the closing sentence added.
    try {
        checkInputFile(fileName);
    } catch (const FileError& e) {
        throw FileError(e.message() + QLatin1Char(' ') + kUnchanged);
    }
    QFile file(fileName);
    // errno is cleared so that systemErrorText sees only the error left by open.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor %1 nelze otevřít pro čtení (%2). %3")
                            .arg(fileName, systemErrorText(errno, file.errorString()), kUnchanged));
    return readForestPlan(file, fileName, progress);
}

namespace {

// Where the import writes the shapes: the map file attached to an SQLite
// stock connection, or a server ledger's own schema.
const QString kMapSchema = QStringLiteral("ImportMapy");
const QString kServerMapSchema = QStringLiteral("main");

// Binds positions 1 to 5. Every statement that uses it lists the five key columns first, in this
// order.
void bindKey(Statement& st, const PlotKey& key)
{
    st.bindInt64(1, key.lhcKod);
    st.bindInt64(2, key.odd);
    bindText(st, 3, key.dil);
    bindText(st, 4, key.por);
    bindText(st, 5, key.psk);
}

// A storey's identity across imports: LHC, ODD, DIL, POR, PSK and ETAZ.
QString storeyKey(const PlanStorey& s)
{
    // A missing number is written as "-". The unit separator 0x1f keeps parts apart, so DIL "1"
    // with POR "23" does not match DIL "12" with POR "3". LHC_NAZ is not part of the key.
    const auto number = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QStringLiteral("-"); };
    return QStringList{number(s.lhcKod), number(s.odd), s.dil, s.por, s.psk, s.etaz}.join(QChar(0x1f));
}

std::optional<qint64> optionalInt(const Statement& st, int column)
{
    return st.isNull(column) ? std::nullopt : std::optional<qint64>(st.int64(column));
}

struct StoredStorey {
    qint64 id = 0;
    PlanStorey storey;
};

// Every storey's number: a stand the database already holds keeps its
// number, so that localities, records and the stock still name it; a new
// one gets the next number after every one in use or referred to. The
// storeys the plan no longer has but something refers to are kept.
struct Numbering {
    // ids[i] is the IdEtaz of plan.storeys[i]; the species use these ids through their storey
    // index.
    QVector<qint64> ids; // by the plan's storey index
    // Sorted by id.
    QVector<StoredStorey> kept;
};

// Existing rows are grouped by key, in id order. Each plan storey takes the smallest remaining id
// for its key, so duplicate storeys take successive ids. Ids that are left over and still
// referenced become kept; the others are simply dropped.
Numbering numberStoreys(Database& stock, const ForestPlanData& plan)
{
    QHash<QString, QList<StoredStorey>> existing;
    qint64 largest = 0;
    Statement rows = stock.prepare(
        QStringLiteral("select IdEtaz, LHC_KOD, LHC_NAZ, ODD, DIL, POR, PSK, ETAZ from LhpEtaz order by IdEtaz"));
    while (rows.step()) {
        const PlanStorey s{optionalInt(rows, 1), rows.value(2).toString(), optionalInt(rows, 3),
                           rows.value(4).toString(), rows.value(5).toString(), rows.value(6).toString(),
                           rows.value(7).toString()};
        existing[storeyKey(s)].append({rows.int64(0), s});
        largest = std::max(largest, rows.int64(0));
    }
    QSet<qint64> referenced;
    // The union removes duplicate ids. NULLs are skipped below.
    Statement refs = stock.prepare(QStringLiteral(
        "select IdEtaz from Lokalita union select ID_Etaz from Vykon union select ID_Etaz_Cil from Vykon "
        "union select IdEtaz from Stav0 union select IdEtaz from Stav"));
    while (refs.step())
        if (!refs.isNull(0)) {
            referenced.insert(refs.int64(0));
            // A number something still refers to is never given to another stand.
            largest = std::max(largest, refs.int64(0));
        }

    Numbering n;
    n.ids.reserve(plan.storeys.size());
    for (const PlanStorey& s : plan.storeys) {
        auto it = existing.find(storeyKey(s));
        // For example, if the largest id in LhpEtaz is 40 and Vykon refers to 55, new storeys get
        // 56, 57, and so on. takeFirst stops an id from being handed out twice.
        n.ids.append(it != existing.end() && !it->isEmpty() ? it->takeFirst().id : ++largest);
    }
    for (const QList<StoredStorey>& left : std::as_const(existing))
        for (const StoredStorey& s : left)
            if (referenced.contains(s.id))
                n.kept.append(s);
    std::sort(n.kept.begin(), n.kept.end(), [](const StoredStorey& a, const StoredStorey& b) { return a.id < b.id; });
    return n;
}

QString storeyText(const StoredStorey& s)
{
    return QStringLiteral("etáž %1 (LHC %2, %3, porostní skupina %4)")
        .arg(s.id)
        .arg(s.storey.lhcKod ? QString::number(*s.storey.lhcKod) : QStringLiteral("?"))
        .arg(standText(s.storey.odd ? QVariant(*s.storey.odd) : QVariant(), s.storey.dil, s.storey.por, s.storey.etaz),
             s.storey.psk);
}

// The map's marks of what the plan no longer has, and the shapes kept for
// it: a kept storey's stand group keeps its earlier shape when the new plan
// gives none.
void storeOutOfPlan(Database& stock, const QString& map, const ForestPlanData& plan, const QVector<StoredStorey>& kept)
{
    // Clears both out-of-plan tables, then marks each kept storey. For a kept storey with a
    // complete key whose group gets no new shape, it copies that group's existing PlochaPSK key
    // into PlochaMimoPlan. No row is copied when there is no shape. Whatever conflict the insert
    // meets is passed over, so several storeys of one group cause no error.
    QSet<QString> newShapes;
    for (const Plot& plot : plan.plots)
        newShapes.insert(plotKeyText(plot.key));
    stock.exec(QStringLiteral("delete from %1.EtazMimoPlan; delete from %1.PlochaMimoPlan").arg(map));
    Statement mark = stock.prepare(
        QStringLiteral("insert into %1.EtazMimoPlan (LHC_KOD, ODD, DIL, POR, PSK, ETAZ) values (?, ?, ?, ?, ?, ?)")
            .arg(map));
    Statement keepShape = stock.prepare(
        QStringLiteral("insert into %1.PlochaMimoPlan (LHC_KOD, ODD, DIL, POR, PSK) select LHC_KOD, ODD, DIL, POR, "
                       "PSK from %1.PlochaPSK where LHC_KOD=? and ODD=? and DIL=? and POR=? and PSK=? "
                       "on conflict do nothing")
            .arg(map));
    for (const StoredStorey& k : kept) {
        const PlanStorey& s = k.storey;
        mark.bindAll({s.lhcKod ? QVariant(*s.lhcKod) : QVariant(), s.odd ? QVariant(*s.odd) : QVariant(), s.dil,
                      s.por, s.psk, s.etaz});
        mark.execute();
        mark.reset();
        if (!s.lhcKod || !s.odd)
            continue;
        const PlotKey key{*s.lhcKod, *s.odd, s.dil, s.por, s.psk};
        if (newShapes.contains(plotKeyText(key)))
            continue;
        bindKey(keepShape, key);
        keepShape.execute();
        keepShape.reset();
    }
    // Removes every shape whose group was not kept. This must run before storeRows inserts the new
    // shapes; otherwise they would be deleted as well.
    stock.exec(QStringLiteral("delete from %1.PlochaPSK where not exists (select 1 from %1.PlochaMimoPlan m where "
                              "m.LHC_KOD=PlochaPSK.LHC_KOD and m.ODD=PlochaPSK.ODD and m.DIL=PlochaPSK.DIL and "
                              "m.POR=PlochaPSK.POR and m.PSK=PlochaPSK.PSK)")
                   .arg(map));
}

// map names the schema the shapes go to; empty when the import keeps none.
QStringList storeRows(Database& stock, const ForestPlanData& plan, const Progress& progress, const QString& map)
{
    // Refusals are not counted in the progress. stepped runs only after a row is stored, so rows
    // is never 0 when it divides. With 2500 rows, the 1000th row reports 900 + 100 * 1000 / 2500 =
    // 940.
    const bool withMap = !map.isEmpty();
    const qint64 rows = plan.storeys.size() + plan.species.size() + (withMap ? plan.plots.size() : 0);
    qint64 stored = 0;
    // Every thousand rows, and once more before the commit.
    const auto stepped = [&] {
        if (++stored % 1000 == 0)
            progress.step(kReadShare + (kWhole - kReadShare) * stored / rows, kWhole);
    };
    // Everything up to commit belongs to one transaction. commit is the last step, after the
    // progress has reached its end.
    Transaction tx(stock);
    const Numbering numbering = numberStoreys(stock, plan);
    QStringList keptIds;
    for (const StoredStorey& k : numbering.kept)
        keptIds.append(QString::number(k.id));
    // The species refer to their storeys, so they go first. The kept
    // storeys keep their species.
    const QString notKept =
        keptIds.isEmpty() ? QString() : QStringLiteral(" where IdEtaz not in (%1)").arg(keptIds.join(QLatin1Char(',')));
    stock.exec(QStringLiteral("delete from LhpDrv") + notKept);
    stock.exec(QStringLiteral("delete from LhpEtaz") + notKept);
    Statement storey = stock.prepare(QStringLiteral(
        "insert into LhpEtaz (IdEtaz, LHC_KOD, LHC_NAZ, ODD, DIL, POR, PSK, ETAZ) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < plan.storeys.size(); ++i) {
        const PlanStorey& s = plan.storeys[i];
        storey.bindInt64(1, numbering.ids[i]);
        bindOptional(storey, 2, s.lhcKod);
        bindText(storey, 3, s.lhcNaz);
        bindOptional(storey, 4, s.odd);
        bindText(storey, 5, s.dil);
        bindText(storey, 6, s.por);
        bindText(storey, 7, s.psk);
        bindText(storey, 8, s.etaz);
        storey.execute();
        storey.reset();
        stepped();
    }
    Statement species =
        stock.prepare(QStringLiteral("insert into LhpDrv (IdEtaz, DR_ZKR, DR_ZAS_CEL) values (?, ?, ?)"));
    for (const PlanSpecies& d : plan.species) {
        // d.storey is an index into plan.storeys, so it picks that storey's id from numbering.
        species.bindInt64(1, numbering.ids[d.storey]);
        bindText(species, 2, d.drZkr);
        bindOptional(species, 3, d.drZasCel);
        species.execute();
        species.reset();
        stepped();
    }
    if (withMap) {
        // On a server the tables are not created here.
        if (!stock.isServer())
            createPlotTables(stock, map);
        storeOutOfPlan(stock, map, plan, numbering.kept);
        // The refused shapes are replaced on each import. Refusals without a complete key are not
        // stored.
        stock.exec(QStringLiteral("delete from %1.OdmitnutaPSK").arg(map));
        Statement shape = stock.prepare(
            QStringLiteral("insert into %1.PlochaPSK (LHC_KOD, ODD, DIL, POR, PSK, Geometrie, PlochaHa, PlochaLhp) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(map));
        for (const Plot& plot : plan.plots) {
            bindKey(shape, plot.key);
            bindText(shape, 6, plot.geometry);
            shape.bindDouble(7, plot.areaHa);
            bindOptional(shape, 8, plot.planAreaHa);
            shape.execute();
            shape.reset();
            stepped();
        }
        Statement refused = stock.prepare(
            QStringLiteral("insert into %1.OdmitnutaPSK (LHC_KOD, ODD, DIL, POR, PSK, Duvod) values (?, ?, ?, ?, ?, ?)")
                .arg(map));
        for (const PlotRefusal& r : plan.refusals) {
            if (!r.keyComplete)
                continue;
            bindKey(refused, r.key);
            bindText(refused, 6, r.reason);
            refused.execute();
            refused.reset();
        }
    }
    progress.step(kWhole, kWhole);
    tx.commit();
    // Built after the commit, so the list describes what was stored.
    QStringList outOfPlan;
    for (const StoredStorey& k : numbering.kept)
        outOfPlan.append(storeyText(k));
    return outOfPlan;
}

// The files SQLite may keep beside a database.
QStringList withJournals(const QString& file)
{
    // The database file followed by its rollback journal, WAL and shared-memory files, in matching
    // order.
    return {file, file + QStringLiteral("-journal"), file + QStringLiteral("-wal"), file + QStringLiteral("-shm")};
}

} // namespace

// With no map file, no shapes are stored. On a server, shapes go to the ledger's own schema.
// Otherwise the map file is attached for the whole store and detached afterwards.
StoredPlan storeForestPlan(Database& stock, const ForestPlanData& plan, const Progress& progress,
                           const QString& mapFile)
{
    if (mapFile.isEmpty())
        return {storeRows(stock, plan, progress, {}), {}};
    if (stock.isServer())
        return {storeRows(stock, plan, progress, kServerMapSchema), {}};
    // A map SQLite cannot read is set aside and made anew: its shapes come
    // from the plan. A failed import puts it back.
    StoredPlan stored;
    // Each of the four files moves to its .poskozena counterpart, after any earlier set-aside file
    // with that name is removed.
    if (QFileInfo::exists(mapFile) && !plotMapReadable(mapFile)) {
        const QString aside = mapFile + QStringLiteral(".poskozena");
        const QStringList from = withJournals(mapFile), to = withJournals(aside);
        for (int i = 0; i < from.size(); ++i) {
            QFile::remove(to[i]);
            if (QFileInfo::exists(from[i]) && !QFile::rename(from[i], to[i]))
                throw FileError(QStringLiteral("Mapa porostních skupin %1 je poškozená a nelze ji odložit jako %2. %3")
                                    .arg(QDir::toNativeSeparators(from[i]), QDir::toNativeSeparators(to[i]),
                                         kUnchanged));
        }
        stored.damagedMapSetAside = aside;
    }
    // Removes the map files made by this import and moves a set-aside map back into place.
    const auto undo = [&] {
        for (const QString& f : withJournals(mapFile))
            QFile::remove(f);
        if (stored.damagedMapSetAside.isEmpty())
            return;
        const QStringList from = withJournals(stored.damagedMapSetAside), to = withJournals(mapFile);
        for (int i = 0; i < from.size(); ++i)
            QFile::rename(from[i], to[i]);
    };
    // Both files in one transaction: SQLite commits attached databases
    // together (rollback journal), so a failure leaves both as they were.
    const bool existed = QFileInfo::exists(mapFile);
    try {
        if (!existed) {
            // The stock connection does not create files, so a new map file
            // is made here; it goes again if the import fails.
            Database created;
            // created goes out of scope before the attach.
            created.open(mapFile, Database::Mode::ReadWriteCreate);
            createPlotTables(created);
        }
        stock.attach(mapFile, kMapSchema);
    } catch (...) {
        if (!existed)
            undo();
        throw;
    }
    try {
        stored.storeysOutOfPlan = storeRows(stock, plan, progress, kMapSchema);
    } catch (...) {
        // Detach errors are swallowed so that the original exception is the one that propagates.
        try {
            stock.detach(kMapSchema);
        } catch (const Error&) {
        }
        if (!existed)
            undo();
        throw;
    }
    stock.detach(kMapSchema);
    return stored;
}

// For example, LHC 123, ODD 5, DIL "A", POR "1", PSK "2" gives "LHC 123, 5A1/2".
QString plotKeyText(const PlotKey& key)
{
    return QStringLiteral("LHC %1, %2%3%4/%5").arg(key.lhcKod).arg(key.odd).arg(key.dil, key.por, key.psk);
}

// Empty when at least one storey exists.
QString storeyChoiceProblem(qint64 storeyCount)
{
    if (storeyCount > 0)
        return {};
    return QStringLiteral("Žádná etáž k výběru: plán není načten, nejdřív načtěte data LHP/LHO.");
}

QString planImportSummary(const QString& shownFile, const PlanImportCounts& counts)
{
    return QStringLiteral("Data LHP/LHO načtena ze souboru %1: etáží %2, dřevin %3, tvarů porostních skupin %4")
        .arg(shownFile)
        .arg(counts.storeys)
        .arg(counts.species)
        .arg(counts.shapes);
}

// Includes refusals with an incomplete key, which show the zeros from finishShape.
QStringList refusedShapeLines(const PlanImportCounts& counts)
{
    QStringList lines;
    for (const PlotRefusal& r : counts.refusedShapes)
        lines.append(plotKeyText(r.key) + QStringLiteral(": ") + r.reason);
    return lines;
}

// Null parts are skipped and the rest joined without a separator. For example, 5, "A", "1", "2"
// gives "5A12".
QString standText(const QVariant& odd, const QVariant& dil, const QVariant& por, const QVariant& etaz)
{
    QString text;
    for (const QVariant* part : {&odd, &dil, &por, &etaz})
        if (!part->isNull())
            text += part->toString();
    return text;
}

// Shapes are counted as 0 when there is no map file, even though the plan read them. The stand
// list is reloaded once the store succeeds.
PlanImportCounts ForestPlan::XmlToDb(const QString& xmlFile, const Progress& progress)
{
    const ForestPlanData plan = readForestPlanFile(xmlFile, progress);
    const StoredPlan stored = storeForestPlan(stock_, plan, progress, mapFile_);
    NactiSeznJprl();
    return {int(plan.storeys.size()), int(plan.species.size()), mapFile_.isEmpty() ? 0 : int(plan.plots.size()),
            plan.refusals, stored.storeysOutOfPlan, stored.damagedMapSetAside};
}

// Columns are looked up by name, so the order of the select * columns does not matter.
void ForestPlan::NactiSeznJprl()
{
    stands_.clear();
    Statement st = stock_.prepare(QStringLiteral("select * from LhpEtaz"));
    const int id = st.columnIndex(QStringLiteral("IdEtaz"));
    const int odd = st.columnIndex(QStringLiteral("ODD"));
    const int dil = st.columnIndex(QStringLiteral("DIL"));
    const int por = st.columnIndex(QStringLiteral("POR"));
    const int etaz = st.columnIndex(QStringLiteral("ETAZ"));
    while (st.step())
        stands_.insert(st.int64(id), standText(st.value(odd), st.value(dil), st.value(por), st.value(etaz)));
}

// An unknown id gives an empty string.
QString ForestPlan::fjprl(qint64 idEt) const { return stands_.value(idEt); }

// Each entry has the form "id=text", in the iteration order of stands_.
QStringList ForestPlan::SeznJprl() const
{
    QStringList list;
    list.reserve(stands_.size());
    for (auto it = stands_.cbegin(); it != stands_.cend(); ++it)
        list.append(QString::number(it.key()) + QLatin1Char('=') + it.value());
    return list;
}

} // namespace kmenak
