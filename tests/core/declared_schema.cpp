/*
 * Describes two table sets as plain data: stockSchema for the enterprise hierarchy, master data,
 * documents and stock, and codeListSchema for code lists and the document screens' working tables.
 * Each DeclaredTable is given a name, its columns in declaration order, a list of key column
 * groups and its foreign keys. cols, operator+ and cascade assemble these pieces, and kUsekKey and
 * kDokladKey share the composite key columns among the levels that extend them. The functions
 * build fresh vectors on each call and keep no state.
 */
#include "declared_schema.h"

namespace kmenak::test {

namespace {

using Columns = std::vector<DeclaredColumn>;

// Bit flags that can be combined with |, as in NotNull | PrimaryKey. Being an unscoped enum with
// an unsigned base, the combined value passes straight to cols' unsigned parameter.
enum Constraint : unsigned { None = 0, NotNull = 1, PrimaryKey = 2 };

// Several columns of one declared type and constraint, in the given order.
Columns cols(const QStringList& names, const char* type, unsigned constraint = None)
{
    // Every name gets the same declared type and the same two flags. Each flag is tested on its
    // own bit, so a combined value sets both.
    Columns out;
    for (const QString& name : names)
        out.push_back({name, QString::fromUtf8(type), (constraint & NotNull) != 0, (constraint & PrimaryKey) != 0});
    return out;
}

// Takes the left list by value, appends the right one and returns it. Chained sums therefore keep
// the columns in the order written, which is the table's column order.
Columns operator+(Columns a, const Columns& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The key of the deepest hierarchy level. Each level above uses a prefix of it, and documents add
// ID_Doklad on top.
const QStringList kUsekKey{"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek"};
// Built from kUsekKey, which must already hold its four names. Within one file, namespace-scope
// variables are initialized in declaration order, which meets this.
const QStringList kDokladKey = kUsekKey + QStringList{"ID_Doklad"};

// Builds a foreign key from columns to parentColumns of parent, with CASCADE given for both
// referential actions.
DeclaredForeignKey cascade(const QStringList& columns, const QString& parent, const QStringList& parentColumns)
{
    return {columns, parent, parentColumns, "CASCADE", "CASCADE"};
}

} // namespace

// Every table that another table references is pushed before the tables that reference it; for
// example, Podnik comes before Zavod and Faktura, and VyrobniList before Vykon.
std::vector<DeclaredTable> stockSchema()
{
    std::vector<DeclaredTable> t;

    // Enterprise hierarchy.
    t.push_back({"Podnik",
                 cols({"ID_podnik"}, "INTEGER", NotNull) + cols({"Cislo"}, "INTEGER")
                     + cols({"Nazev", "UliceCP", "Obec"}, "STRING (80)") + cols({"PSC"}, "INTEGER")
                     + cols({"Stat"}, "STRING (80)") + cols({"Telefon"}, "STRING (20)")
                     + cols({"mail", "web"}, "STRING (50)") + cols({"ICO"}, "INTEGER")
                     + cols({"DIC"}, "STRING (20)") + cols({"Ucet"}, "STRING (40)") + cols({"IBAN"}, "STRING (30)")
                     + cols({"Adresa", "Popis"}, "TEXT"),
                 {{"ID_podnik"}},
                 {}});
    // The key extends Podnik's key by one column, and its first column cascades from Podnik. This
    // is the same shape that dataset_test.cpp builds by hand.
    t.push_back({"Zavod",
                 cols({"ID_Podnik", "ID_Zavod"}, "INTEGER", NotNull) + cols({"Nazev", "Popis"}, "TEXT"),
                 {{"ID_Podnik", "ID_Zavod"}},
                 {cascade({"ID_Podnik"}, "Podnik", {"ID_podnik"})}});
    // Each hierarchy level repeats the columns of the level above, then adds its own id. The
    // foreign key uses the parent's full key.
    t.push_back({"Stredisko",
                 cols({"ID_Podnik", "ID_Zavod", "ID_Stredisko"}, "INTEGER", NotNull) + cols({"ES"}, "INTEGER")
                     + cols({"Nazev", "Popis"}, "TEXT"),
                 {{"ID_Podnik", "ID_Zavod", "ID_Stredisko"}},
                 {cascade({"ID_Podnik", "ID_Zavod"}, "Zavod", {"ID_Podnik", "ID_Zavod"})}});
    // The foreign key uses only the first three of the four key columns, which is Stredisko's key.
    t.push_back({"Usek",
                 cols(kUsekKey, "INTEGER", NotNull) + cols({"Nazev", "Popis"}, "TEXT"),
                 {kUsekKey},
                 {cascade({"ID_Podnik", "ID_Zavod", "ID_Stredisko"}, "Stredisko",
                          {"ID_Podnik", "ID_Zavod", "ID_Stredisko"})}});

    // Master data.
    t.push_back({"Sklady",
                 cols({"ID_Sklad"}, "INTEGER", NotNull) + cols({"ICO"}, "INTEGER")
                     + cols({"Nazev", "UliceCP", "Obec"}, "STRING (80)") + cols({"PSC"}, "INTEGER")
                     + cols({"Stat"}, "STRING (80)") + cols({"Telefon"}, "STRING (20)")
                     + cols({"mail"}, "STRING (50)") + cols({"DIC"}, "STRING (20)") + cols({"Ucet"}, "STRING (40)")
                     + cols({"IBAN"}, "STRING (30)") + cols({"Adresa", "Popis"}, "TEXT"),
                 {{"ID_Sklad"}},
                 {}});
    t.push_back({"Lokalita",
                 cols(kUsekKey + QStringList{"ID_Lokalita"}, "INTEGER", NotNull)
                     + cols({"Lokalita", "IdEtaz"}, "INTEGER") + cols({"Nazev"}, "TEXT")
                     + cols({"Cizi_Kod"}, "INTEGER") + cols({"Popis"}, "TEXT"),
                 {kUsekKey + QStringList{"ID_Lokalita"}},
                 {cascade(kUsekKey, "Usek", kUsekKey)}});
    // The single id is marked as a primary key on the column itself, so the list of key groups
    // stays empty.
    t.push_back({"Lokalita_Ext",
                 cols({"ID_Lokalita"}, "INTEGER", NotNull | PrimaryKey) + cols({"ID_Dodavatel"}, "INTEGER", NotNull)
                     + cols({"ICO", "Lokalita"}, "INTEGER") + cols({"Nazev", "Popis"}, "TEXT"),
                 {},
                 {}});
    // Here the primary-key column is not also marked NotNull, unlike in Lokalita_Ext.
    t.push_back({"CenikSortimentu",
                 cols({"Kod"}, "INTEGER", PrimaryKey) + cols({"Popis"}, "STRING (80)")
                     + cols({"RF", "RFP", "CenaF"}, "REAL") + cols({"Jehl_druh"}, "INTEGER")
                     + cols({"DatumZmeny", "Plati_Od", "Plati_Do"}, "DATETIME") + cols({"SnizenaDPH"}, "BOOLEAN")
                     + cols({"DPH"}, "REAL"),
                 {},
                 {}});
    t.push_back({"SazbaDPH",
                 cols({"ID"}, "INTEGER", PrimaryKey) + cols({"Sazba"}, "STRING (10)") + cols({"ProcDPH"}, "REAL"),
                 {},
                 {}});
    t.push_back({"LhpEtaz",
                 cols({"IdEtaz"}, "INTEGER", NotNull | PrimaryKey) + cols({"LHC_KOD"}, "INTEGER")
                     + cols({"LHC_NAZ"}, "TEXT") + cols({"ODD"}, "INTEGER") + cols({"DIL", "POR"}, "CHAR (1)")
                     + cols({"PSK"}, "TEXT (15)") + cols({"ETAZ"}, "TEXT (3)"),
                 {},
                 {}});
    // The only foreign key in these sets written out by hand, with NO ACTION for both actions
    // instead of CASCADE.
    t.push_back({"LhpDrv",
                 cols({"IdEtaz"}, "INTEGER", NotNull) + cols({"DR_ZKR"}, "TEXT (3)", NotNull)
                     + cols({"DR_ZAS_CEL"}, "REAL (8, 2)"),
                 {},
                 {{{"IdEtaz"}, "LhpEtaz", {"IdEtaz"}, "NO ACTION", "NO ACTION"}}});

    // Documents.
    t.push_back({"VyrobniList",
                 cols(kDokladKey, "INTEGER", NotNull)
                     + cols({"Rok", "Mesic", "Davka", "TypDokladu", "CisloDokladu", "DruhSpravy", "Oprava"}, "INTEGER")
                     + cols({"UserName", "ComputerName"}, "STRING (80)") + cols({"Razitko"}, "DATETIME"),
                 {kDokladKey},
                 {cascade(kUsekKey, "Usek", kUsekKey)}});

    // The stand of a record and the target of skidding have the same shape.
    auto stand = [](const QString& suffix) {
        // Builds the seven columns of a stand, each name ending in suffix. Vykon calls it with ""
        // and "_Cil" to get two sets of the same shape.
        return cols({"Oddeleni" + suffix}, "INTEGER") + cols({"Dilec" + suffix, "Porost" + suffix}, "CHAR (1)")
            + cols({"Etaz" + suffix}, "CHAR (3)")
            + cols({"ID_Etaz" + suffix, "ID_Lokalita" + suffix, "Lokalita" + suffix}, "INTEGER");
    };
    // The key is the document key plus Zaznam, and the rows cascade from their VyrobniList through
    // the full document key.
    t.push_back({"Vykon",
                 cols(kDokladKey + QStringList{"Zaznam"}, "INTEGER", NotNull) + cols({"CisloRadku"}, "INTEGER")
                     + cols({"PopisCinnosti"}, "TEXT (80)")
                     + cols({"DruhPohybu", "Vykon", "Podvykon", "ID_Manipulace", "Prostredek", "LHC"}, "INTEGER")
                     + stand("") + stand("_Cil") + cols({"IdSklad", "Drevina", "ZpusobProvedeni"}, "INTEGER")
                     + cols({"Plocha", "Mnozstvi", "MnozstviPrm", "Normocas"}, "REAL (8, 2)")
                     + cols({"Sortiment", "PriblizovaciVzdalenost", "Dodavatel", "DruhMzdy", "Tarif"}, "INTEGER")
                     + cols({"OdpracHod", "Nh", "DnySmeny"}, "REAL (8, 2)")
                     + cols({"Parametr", "SazbaParametru", "Koruny", "PocetJednotek", "Vykon2", "Podvykon2",
                             "Prostredek2", "Utvar"},
                            "INTEGER"),
                 {kDokladKey + QStringList{"Zaznam"}},
                 {cascade(kDokladKey, "VyrobniList", kDokladKey)}});
    // Prostredek is declared as a bare STRING with no length, unlike the other text columns.
    t.push_back({"DodaciList",
                 cols(kDokladKey, "INTEGER", NotNull)
                     + cols({"Davka", "Dodavatel_ID_Sklad", "Odberatel_ID_Zavod", "Odberatel_ID_Stredisko",
                             "Odberatel_ID_Usek", "Odberatel_ID_Sklad", "ID_ExterniSklad", "Rok", "Mesic",
                             "DruhPohybu", "Vykon", "Podvykon"},
                            "INTEGER")
                     + cols({"Prostredek"}, "STRING") + cols({"DPH"}, "BOOLEAN")
                     + cols({"ID_Faktura", "Oprava"}, "INTEGER") + cols({"UserName", "ComputerName"}, "STRING (80)")
                     + cols({"Razitko"}, "DATETIME"),
                 {kDokladKey},
                 {cascade(kUsekKey, "Usek", kUsekKey)}});
    // The key is the document key plus ID_Dodavka, and the rows cascade from DodaciList.
    t.push_back({"Dodavka",
                 cols(kDokladKey + QStringList{"ID_Dodavka"}, "INTEGER", NotNull)
                     + cols({"ID_Faktura", "ElPrejimka", "DodavkaEP", "Pohyb", "Vlhkost", "Sortiment", "Stari"},
                            "INTEGER")
                     + cols({"Mnozstvi", "MnozstviPrm"}, "REAL (8, 2)") + cols({"NH"}, "REAL")
                     + cols({"Mnozstvi_2", "Dodavatel", "Druh_Mzdy", "Tarif", "Hodiny", "Dny"}, "INTEGER")
                     + cols({"CenaF"}, "REAL (8, 2)"),
                 {kDokladKey + QStringList{"ID_Dodavka"}},
                 {cascade(kDokladKey, "DodaciList", kDokladKey)}});
    // The key group has four columns, including ID_Doklad and Cislo, but the only foreign key goes
    // to Podnik.
    t.push_back({"Faktura",
                 cols({"ID_Podnik", "ID_Faktura"}, "INTEGER", NotNull)
                     + cols({"ID_Doklad", "Cislo", "Rok", "Mesic", "Odberatel"}, "INTEGER")
                     + cols({"Splatnost", "Vystaveno", "ZdanitelnePlneni", "Dodano"}, "DATE")
                     + cols({"DanovyDoklad"}, "INTEGER") + cols({"Objednavka"}, "TEXT (30)")
                     + cols({"ObjDatum"}, "DATE") + cols({"Vystavil"}, "TEXT (50)") + cols({"Datum"}, "DATE"),
                 {{"ID_Podnik", "ID_Faktura", "ID_Doklad", "Cislo"}},
                 {cascade({"ID_Podnik"}, "Podnik", {"ID_podnik"})}});

    // Stock.
    t.push_back({"Stav",
                 cols(kUsekKey, "INTEGER", NotNull) + cols({"ID_Sklad", "ID_Lokalita", "ID_Lokalita_Ext"}, "INTEGER")
                     + cols({"Lokalita"}, "STRING (3)") + cols({"Rok", "Sortiment", "Vykon", "DruhPohybu"}, "INTEGER")
                     + cols({"Mnozstvi"}, "REAL (8, 2)") + cols({"Etaz"}, "STRING (20)")
                     + cols({"IdEtaz", "Potvrzeno"}, "INTEGER"),
                 {},
                 {}});
    t.push_back({"Stav0",
                 cols(kUsekKey, "INTEGER", NotNull) + cols({"ID_Sklad", "ID_Lokalita", "ID_Lokalita_Ext"}, "INTEGER")
                     + cols({"Lokalita"}, "STRING (3)") + cols({"Rok", "Sortiment"}, "INTEGER")
                     + cols({"Mnozstvi"}, "REAL (8, 2)") + cols({"Etaz"}, "STRING (20)")
                     + cols({"IdEtaz", "Potvrzeno"}, "INTEGER"),
                 {},
                 {}});
    // One integer column with no key.
    t.push_back({"DBVerze", cols({"DBVerze"}, "INTEGER"), {}, {}});
    return t;
}

// Uses the same record shapes as stockSchema, but no table here has a foreign key.
std::vector<DeclaredTable> codeListSchema()
{
    std::vector<DeclaredTable> t;

    // The primary-key column is also listed as the table's key group. C_Vykon and C_Podvykon
    // follow the same pattern.
    t.push_back({"C_Pohyb",
                 cols({"Druh_pohybu"}, "INTEGER", PrimaryKey | NotNull) + cols({"Popis"}, "STRING (80)"),
                 {{"Druh_pohybu"}},
                 {}});
    t.push_back({"C_Vykon",
                 cols({"Vykon"}, "INTEGER", PrimaryKey | NotNull) + cols({"Popis"}, "STRING (80)"),
                 {{"Vykon"}},
                 {}});
    t.push_back({"C_Podvykon",
                 cols({"ID_Podvykon"}, "INTEGER", NotNull | PrimaryKey)
                     + cols({"Vykon", "Podvykon", "Pohyb"}, "INTEGER", NotNull) + cols({"Popis"}, "STRING (80)"),
                 {{"ID_Podvykon"}},
                 {}});
    // Has the same columns as SazbaDPH in stockSchema.
    t.push_back({"C_SazbaDPH",
                 cols({"ID"}, "INTEGER", PrimaryKey) + cols({"Sazba"}, "STRING (10)") + cols({"ProcDPH"}, "REAL"),
                 {},
                 {}});
    t.push_back({"C_Vlhkost",
                 cols({"ID_Vlhkost"}, "INTEGER", NotNull | PrimaryKey) + cols({"Popis"}, "STRING (30)"),
                 {{"ID_Vlhkost"}},
                 {}});
    t.push_back({"C_ZpusobProvedeni",
                 cols({"ID_ZP"}, "INTEGER", PrimaryKey) + cols({"Popis"}, "STRING (30)"),
                 {{"ID_ZP"}},
                 {}});
    // Marks Lokalita as a primary key but lists no key group.
    t.push_back({"C_lokalita", cols({"Lokalita"}, "INTEGER", PrimaryKey) + cols({"Popis"}, "STRING (10)"), {}, {}});
    // The declared types "varchar (3)" and "varchar (30)" are kept in lower case, exactly as
    // written.
    t.push_back({"C_Drevina",
                 cols({"NKOD"}, "INTEGER", NotNull | PrimaryKey) + cols({"CKOD"}, "varchar (3)", NotNull)
                     + cols({"POPIS_CS", "POPIS_INT"}, "varchar (30)", NotNull)
                     + cols({"CISLO_SLHP"}, "INTEGER", NotNull) + cols({"JEHL_DRUH"}, "BOOLEAN"),
                 {},
                 {}});
    // Jehl_druh is BOOLEAN here.
    t.push_back({"C_Sortiment",
                 cols({"Sortiment"}, "INTEGER", PrimaryKey) + cols({"Jehl_druh"}, "BOOLEAN")
                     + cols({"Nazev", "Zkr_nazev"}, "STRING (80)"),
                 {{"Sortiment"}},
                 {}});

    // Working tables of the document screens: numbered columns, no keys.
    t.push_back({"VYRLISTHPRAC",
                 cols({"12", "13", "00", "14", "15", "17", "18", "10", "22", "23", "OPRAVA", "ID_PODNIK"}, "INTEGER"),
                 {},
                 {}});
    // The declared types are written without a space before the bracket, for example VARCHAR(3),
    // and DOUBLE is used for the real-valued columns.
    t.push_back({"VYRLISTDETPRAC",
                 cols({"98"}, "VARCHAR(80)") + cols({"34", "33", "51", "52", "72", "53", "40"}, "INTEGER")
                     + cols({"41", "43"}, "VARCHAR(3)") + cols({"26"}, "INTEGER") + cols({"54", "55"}, "VARCHAR(3)")
                     + cols({"57"}, "INTEGER") + cols({"59"}, "VARCHAR(14)") + cols({"61", "62", "63"}, "DOUBLE")
                     + cols({"71", "ZPUSOBPROVEDENI", "PODVYKON", "ID_LOKALITA", "ID_ETAZ", "ID_LOKALITA_CIL",
                             "ID_ETAZ_CIL"},
                            "INTEGER")
                     + cols({"POROST"}, "VARCHAR(3)"),
                 {},
                 {}});
    // DPH is the only BOOLEAN column. The remaining columns are INTEGER.
    t.push_back({"DODLISTHLAVPRAC",
                 cols({"7", "8", "10", "11", "26", "27", "29", "18", "19", "20", "36", "12", "13", "14", "15",
                       "OPRAVA", "ID_FAKTURA"},
                      "INTEGER")
                     + cols({"DPH"}, "BOOLEAN") + cols({"ID_PODNIK"}, "INTEGER"),
                 {},
                 {}});
    // The numbered columns are followed by named INTEGER columns. Like the other working tables,
    // this one declares no key.
    t.push_back({"DODLISTDODPRAC",
                 cols({"53"}, "VARCHAR(20)") + cols({"54"}, "INTEGER") + cols({"56", "57", "58", "59"}, "DOUBLE")
                     + cols({"POHYB", "ID_DODAVKA", "VLHKOST", "ELPREJIMKA"}, "INTEGER"),
                 {},
                 {}});
    return t;
}

} // namespace kmenak::test
