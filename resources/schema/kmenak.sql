-- Stock database Kmenak.sl3: the empty template of schema version 16.
-- Declared types are kept exactly as written: the data layer derives each
-- column's kind and length from them.

-- The enterprise; the application keeps exactly one row.
CREATE TABLE Podnik (
    ID_podnik INTEGER NOT NULL UNIQUE,
    Cislo INTEGER,
    Nazev STRING (80),
    UliceCP STRING (80),
    Obec STRING (80),
    PSC INTEGER,
    Stat STRING (80),
    Telefon STRING (20),
    mail STRING (50),
    web STRING (50),
    ICO INTEGER,
    DIC STRING (20),
    Ucet STRING (40),
    IBAN STRING (30),
    Adresa TEXT,
    Popis TEXT
);

-- Plants of the enterprise.
CREATE TABLE Zavod (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    Nazev TEXT,
    Popis TEXT,
    UNIQUE (ID_Podnik, ID_Zavod),
    FOREIGN KEY (ID_Podnik) REFERENCES Podnik (ID_podnik) ON DELETE CASCADE ON UPDATE CASCADE
);

-- Centres of a plant; ES names the expedition warehouse of such a centre.
CREATE TABLE Stredisko (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    ID_Stredisko INTEGER NOT NULL,
    ES INTEGER,
    Nazev TEXT,
    Popis TEXT,
    UNIQUE (ID_Podnik, ID_Zavod, ID_Stredisko),
    FOREIGN KEY (ID_Podnik, ID_Zavod) REFERENCES Zavod (ID_Podnik, ID_Zavod) ON DELETE CASCADE ON UPDATE CASCADE
);

-- Sections of a centre.
CREATE TABLE Usek (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    ID_Stredisko INTEGER NOT NULL,
    ID_Usek INTEGER NOT NULL,
    Nazev TEXT,
    Popis TEXT,
    UNIQUE (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek),
    FOREIGN KEY (ID_Podnik, ID_Zavod, ID_Stredisko) REFERENCES Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) ON DELETE CASCADE ON UPDATE CASCADE
);

-- Customers, suppliers and expedition warehouses.
CREATE TABLE Sklady (
    ID_Sklad INTEGER NOT NULL UNIQUE,
    ICO INTEGER,
    Nazev STRING (80),
    UliceCP STRING (80),
    Obec STRING (80),
    PSC INTEGER,
    Stat STRING (80),
    Telefon STRING (20),
    mail STRING (50),
    DIC STRING (20),
    Ucet STRING (40),
    IBAN STRING (30),
    Adresa TEXT,
    Popis TEXT
);

-- Localities of a section: stands, skidding and roadside yards.
CREATE TABLE Lokalita (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    ID_Stredisko INTEGER NOT NULL,
    ID_Usek INTEGER NOT NULL,
    ID_Lokalita INTEGER NOT NULL,
    Lokalita INTEGER,
    IdEtaz INTEGER,
    Nazev TEXT,
    Cizi_Kod INTEGER,
    Popis TEXT,
    UNIQUE (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita),
    FOREIGN KEY (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) REFERENCES Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) ON DELETE CASCADE ON UPDATE CASCADE
);

-- Localities of external suppliers, where purchased wood lies.
CREATE TABLE Lokalita_Ext (
    ID_Lokalita INTEGER NOT NULL PRIMARY KEY,
    ID_Dodavatel INTEGER NOT NULL,
    ICO INTEGER,
    Lokalita INTEGER,
    Nazev TEXT,
    Popis TEXT
);

-- Price list of assortments; Kod is the assortment code of all documents.
CREATE TABLE CenikSortimentu (
    Kod INTEGER PRIMARY KEY,
    Popis STRING (80),
    RF REAL,
    RFP REAL,
    CenaF REAL,
    Jehl_druh INTEGER,
    DatumZmeny DATETIME,
    Plati_Od DATETIME,
    Plati_Do DATETIME,
    SnizenaDPH BOOLEAN,
    DPH REAL
);

-- VAT rates: 1 basic, 2 reduced.
CREATE TABLE SazbaDPH (
    ID INTEGER PRIMARY KEY,
    Sazba STRING (10),
    ProcDPH REAL
);

-- Stands of the forest management plan, imported.
CREATE TABLE LhpEtaz (
    IdEtaz INTEGER NOT NULL PRIMARY KEY,
    LHC_KOD INTEGER,
    LHC_NAZ TEXT,
    ODD INTEGER,
    DIL CHAR (1),
    POR CHAR (1),
    PSK TEXT (15),
    ETAZ TEXT (3)
);

-- Tree species of a stand, imported.
CREATE TABLE LhpDrv (
    IdEtaz INTEGER NOT NULL,
    DR_ZKR TEXT (3) NOT NULL,
    DR_ZAS_CEL REAL (8, 2),
    FOREIGN KEY (IdEtaz) REFERENCES LhpEtaz (IdEtaz)
);

-- Headers of production documents.
CREATE TABLE VyrobniList (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    ID_Stredisko INTEGER NOT NULL,
    ID_Usek INTEGER NOT NULL,
    ID_Doklad INTEGER NOT NULL,
    Rok INTEGER,
    Mesic INTEGER,
    Davka INTEGER,
    TypDokladu INTEGER,
    CisloDokladu INTEGER,
    DruhSpravy INTEGER,
    Oprava INTEGER,
    UserName STRING (80),
    ComputerName STRING (80),
    Razitko DATETIME,
    UNIQUE (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad),
    FOREIGN KEY (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) REFERENCES Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) ON DELETE CASCADE ON UPDATE CASCADE
);

-- Records of production documents; the unused columns are kept so that
-- restores of older files find them.
CREATE TABLE Vykon (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    ID_Stredisko INTEGER NOT NULL,
    ID_Usek INTEGER NOT NULL,
    ID_Doklad INTEGER NOT NULL,
    Zaznam INTEGER NOT NULL,
    CisloRadku INTEGER,
    PopisCinnosti TEXT (80),
    DruhPohybu INTEGER,
    Vykon INTEGER,
    Podvykon INTEGER,
    ID_Manipulace INTEGER,
    Prostredek INTEGER,
    LHC INTEGER,
    Oddeleni INTEGER,
    Dilec CHAR (1),
    Porost CHAR (1),
    Etaz CHAR (3),
    ID_Etaz INTEGER,
    ID_Lokalita INTEGER,
    Lokalita INTEGER,
    Oddeleni_Cil INTEGER,
    Dilec_Cil CHAR (1),
    Porost_Cil CHAR (1),
    Etaz_Cil CHAR (3),
    ID_Etaz_Cil INTEGER,
    ID_Lokalita_Cil INTEGER,
    Lokalita_Cil INTEGER,
    IdSklad INTEGER,
    Drevina INTEGER,
    ZpusobProvedeni INTEGER,
    Plocha REAL (8, 2),
    Mnozstvi REAL (8, 2),
    MnozstviPrm REAL (8, 2),
    Normocas REAL (8, 2),
    Sortiment INTEGER,
    PriblizovaciVzdalenost INTEGER,
    Dodavatel INTEGER,
    DruhMzdy INTEGER,
    Tarif INTEGER,
    OdpracHod REAL (8, 2),
    Nh REAL (8, 2),
    DnySmeny REAL (8, 2),
    Parametr INTEGER,
    SazbaParametru INTEGER,
    Koruny INTEGER,
    PocetJednotek INTEGER,
    Vykon2 INTEGER,
    Podvykon2 INTEGER,
    Prostredek2 INTEGER,
    Utvar INTEGER,
    UNIQUE (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam),
    FOREIGN KEY (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) REFERENCES VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) ON DELETE CASCADE ON UPDATE CASCADE
);

-- Headers of delivery and purchase notes.
CREATE TABLE DodaciList (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    ID_Stredisko INTEGER NOT NULL,
    ID_Usek INTEGER NOT NULL,
    ID_Doklad INTEGER NOT NULL,
    Davka INTEGER,
    Dodavatel_ID_Sklad INTEGER,
    Odberatel_ID_Zavod INTEGER,
    Odberatel_ID_Stredisko INTEGER,
    Odberatel_ID_Usek INTEGER,
    Odberatel_ID_Sklad INTEGER,
    ID_ExterniSklad INTEGER,
    Rok INTEGER,
    Mesic INTEGER,
    DruhPohybu INTEGER,
    Vykon INTEGER,
    Podvykon INTEGER,
    Prostredek STRING,
    DPH BOOLEAN,
    ID_Faktura INTEGER,
    Oprava INTEGER,
    UserName STRING (80),
    ComputerName STRING (80),
    Razitko DATETIME,
    UNIQUE (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad),
    FOREIGN KEY (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) REFERENCES Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) ON DELETE CASCADE ON UPDATE CASCADE
);

-- Lines of delivery and purchase notes.
CREATE TABLE Dodavka (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    ID_Stredisko INTEGER NOT NULL,
    ID_Usek INTEGER NOT NULL,
    ID_Doklad INTEGER NOT NULL,
    ID_Dodavka INTEGER NOT NULL,
    ID_Faktura INTEGER,
    ElPrejimka INTEGER,
    DodavkaEP INTEGER,
    Pohyb INTEGER,
    Vlhkost INTEGER,
    Sortiment INTEGER,
    Stari INTEGER,
    Mnozstvi REAL (8, 2),
    MnozstviPrm REAL (8, 2),
    NH REAL,
    Mnozstvi_2 INTEGER,
    Dodavatel INTEGER,
    Druh_Mzdy INTEGER,
    Tarif INTEGER,
    Hodiny INTEGER,
    Dny INTEGER,
    CenaF REAL (8, 2),
    UNIQUE (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka),
    FOREIGN KEY (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) REFERENCES DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) ON DELETE CASCADE ON UPDATE CASCADE
);

-- Invoices over delivery notes.
CREATE TABLE Faktura (
    ID_Podnik INTEGER NOT NULL,
    ID_Faktura INTEGER NOT NULL,
    ID_Doklad INTEGER,
    Cislo INTEGER,
    Rok INTEGER,
    Mesic INTEGER,
    Odberatel INTEGER,
    Splatnost DATE,
    Vystaveno DATE,
    ZdanitelnePlneni DATE,
    Dodano DATE,
    DanovyDoklad INTEGER,
    Objednavka TEXT (30),
    ObjDatum DATE,
    Vystavil TEXT (50),
    Datum DATE,
    UNIQUE (ID_Podnik, ID_Faktura, ID_Doklad, Cislo),
    FOREIGN KEY (ID_Podnik) REFERENCES Podnik (ID_podnik) ON DELETE CASCADE ON UPDATE CASCADE
);

-- Derived stock, rebuilt from the opening state and the documents.
CREATE TABLE Stav (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    ID_Stredisko INTEGER NOT NULL,
    ID_Usek INTEGER NOT NULL,
    ID_Sklad INTEGER,
    ID_Lokalita INTEGER,
    ID_Lokalita_Ext INTEGER,
    Lokalita STRING (3),
    Rok INTEGER,
    Sortiment INTEGER,
    Vykon INTEGER,
    DruhPohybu INTEGER,
    Mnozstvi REAL (8, 2),
    Etaz STRING (20),
    IdEtaz INTEGER,
    Potvrzeno INTEGER
);
-- A document's save reads the stock rows of its section and of the
-- warehouses it hauls out of or into.
CREATE INDEX StavUtvar ON Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek);
CREATE INDEX StavSklad ON Stav (ID_Sklad);

-- Opening stock of the year.
CREATE TABLE Stav0 (
    ID_Podnik INTEGER NOT NULL,
    ID_Zavod INTEGER NOT NULL,
    ID_Stredisko INTEGER NOT NULL,
    ID_Usek INTEGER NOT NULL,
    ID_Sklad INTEGER,
    ID_Lokalita INTEGER,
    ID_Lokalita_Ext INTEGER,
    Lokalita STRING (3),
    Rok INTEGER,
    Sortiment INTEGER,
    Mnozstvi REAL (8, 2),
    Etaz STRING (20),
    IdEtaz INTEGER,
    Potvrzeno INTEGER
);

-- Schema version, compared at start.
CREATE TABLE DBVerze (
    DBVerze INTEGER
);
INSERT INTO DBVerze VALUES (16);
