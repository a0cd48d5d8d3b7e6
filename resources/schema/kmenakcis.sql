-- Code-list database KmenakCis.sl3: fixed code lists and the working tables
-- of the document screens. The program rewrites the whole file at every
-- start, so these rows are part of the program, not user data.

-- Movement kinds (there is no kind 9).
CREATE TABLE C_Pohyb (
    Druh_pohybu INTEGER PRIMARY KEY UNIQUE NOT NULL,
    Popis STRING (80)
);
INSERT INTO C_Pohyb VALUES (1, 'Těžba');
INSERT INTO C_Pohyb VALUES (2, 'Soustřeďování');
INSERT INTO C_Pohyb VALUES (3, 'Odvoz');
INSERT INTO C_Pohyb VALUES (4, 'Výdej do manipulace');
INSERT INTO C_Pohyb VALUES (5, 'Příjem z manipulace');
INSERT INTO C_Pohyb VALUES (6, 'Výdej do elektronických přejímek');
INSERT INTO C_Pohyb VALUES (7, 'Příjem z elektronických přejímek');
INSERT INTO C_Pohyb VALUES (8, 'Ponechání dříví k zetlení (nastojato)');
INSERT INTO C_Pohyb VALUES (10, 'Nákup dříví od cizích na cizí lokalitě');
INSERT INTO C_Pohyb VALUES (11, 'Prodej dříví na lokalitě');
INSERT INTO C_Pohyb VALUES (12, 'Těžba dříví k zetlení');
INSERT INTO C_Pohyb VALUES (13, 'Vlastní spotřeba');
INSERT INTO C_Pohyb VALUES (14, 'Krádež');

-- Performance codes.
CREATE TABLE C_Vykon (
    Vykon INTEGER PRIMARY KEY UNIQUE NOT NULL,
    Popis STRING (80)
);
INSERT INTO C_Vykon VALUES (111, 'Těžba vlastními');
INSERT INTO C_Vykon VALUES (112, 'Těžba cizími');
INSERT INTO C_Vykon VALUES (121, 'Soustřeďování vlastními');
INSERT INTO C_Vykon VALUES (122, 'Soustřeďování cizími');
INSERT INTO C_Vykon VALUES (124, 'Výroba harvestory a vyvážecímí soupravami');
INSERT INTO C_Vykon VALUES (126, 'Manipulace na P,OM');
INSERT INTO C_Vykon VALUES (131, 'Odvoz vlastními');
INSERT INTO C_Vykon VALUES (132, 'Odvoz cizími');
INSERT INTO C_Vykon VALUES (134, 'Manipulace ES');
INSERT INTO C_Vykon VALUES (141, 'Realizace dříví');
INSERT INTO C_Vykon VALUES (142, 'Realizace dříví od cizích');
INSERT INTO C_Vykon VALUES (700, 'Výrobní režie');
INSERT INTO C_Vykon VALUES (821, 'Odvoz z ES');

-- Sub-performances: ID_Podvykon = Vykon * 10000 + Podvykon * 100 + Pohyb,
-- except 8210014, which carries movement kind 3.
CREATE TABLE C_Podvykon (
    ID_Podvykon INTEGER UNIQUE NOT NULL PRIMARY KEY,
    Vykon INTEGER NOT NULL,
    Podvykon INTEGER NOT NULL,
    Pohyb INTEGER NOT NULL,
    Popis STRING (80)
);
INSERT INTO C_Podvykon VALUES (1110101, 111, 1, 1, 'těžba nehroubí');
INSERT INTO C_Podvykon VALUES (1110201, 111, 2, 1, 'těžba probírky do 40 let');
INSERT INTO C_Podvykon VALUES (1110301, 111, 3, 1, 'těžba probírky nad 40 let');
INSERT INTO C_Podvykon VALUES (1110401, 111, 4, 1, 'těžba živelní předmýtní');
INSERT INTO C_Podvykon VALUES (1110501, 111, 5, 1, 'těžba živelní mýtní');
INSERT INTO C_Podvykon VALUES (1110601, 111, 6, 1, 'těžba exhalační předmýtní');
INSERT INTO C_Podvykon VALUES (1110701, 111, 7, 1, 'těžba exhalační mýtní');
INSERT INTO C_Podvykon VALUES (1110801, 111, 8, 1, 'těžba hmyzová předmýtní');
INSERT INTO C_Podvykon VALUES (1110901, 111, 9, 1, 'těžba hmyzová mýtní');
INSERT INTO C_Podvykon VALUES (1111001, 111, 10, 1, 'těžba ostatrní předmýtní');
INSERT INTO C_Podvykon VALUES (1111101, 111, 11, 1, 'těžba ostatrní mýtní');
INSERT INTO C_Podvykon VALUES (1111201, 111, 12, 1, 'těžba mýtní úmyslná');
INSERT INTO C_Podvykon VALUES (1111301, 111, 13, 1, 'těžba mimořádná');
INSERT INTO C_Podvykon VALUES (1120101, 112, 1, 1, 'těžba nehroubí');
INSERT INTO C_Podvykon VALUES (1120201, 112, 2, 1, 'těžba probírky do 40 let');
INSERT INTO C_Podvykon VALUES (1120301, 112, 3, 1, 'těžba probírky nad 40 let');
INSERT INTO C_Podvykon VALUES (1120401, 112, 4, 1, 'těžba živelní předmýtní');
INSERT INTO C_Podvykon VALUES (1120501, 112, 5, 1, 'těžba živelní mýtní');
INSERT INTO C_Podvykon VALUES (1120601, 112, 6, 1, 'těžba exhalační předmýtní');
INSERT INTO C_Podvykon VALUES (1120701, 112, 7, 1, 'těžba exhalační mýtní');
INSERT INTO C_Podvykon VALUES (1120801, 112, 8, 1, 'těžba hmyzová předmýtní');
INSERT INTO C_Podvykon VALUES (1120901, 112, 9, 1, 'těžba hmyzová mýtní');
INSERT INTO C_Podvykon VALUES (1121001, 112, 10, 1, 'těžba ostatrní předmýtní');
INSERT INTO C_Podvykon VALUES (1121101, 112, 11, 1, 'těžba ostatrní mýtní');
INSERT INTO C_Podvykon VALUES (1121201, 112, 12, 1, 'těžba mýtní úmyslná');
INSERT INTO C_Podvykon VALUES (1121301, 112, 13, 1, 'těžba mimořádná');
INSERT INTO C_Podvykon VALUES (1210102, 121, 1, 2, 'P-VM (vyklizování)');
INSERT INTO C_Podvykon VALUES (1210202, 121, 2, 2, 'VM-OM (přibližování)');
INSERT INTO C_Podvykon VALUES (1210302, 121, 3, 2, 'P-OM (soustřeďování)');
INSERT INTO C_Podvykon VALUES (1220102, 122, 1, 2, 'P-VM (vyklizování)');
INSERT INTO C_Podvykon VALUES (1220202, 122, 2, 2, 'VM-OM  (přibližování)');
INSERT INTO C_Podvykon VALUES (1220302, 122, 3, 2, 'P-OM  (soustřeďování)');
INSERT INTO C_Podvykon VALUES (1240101, 124, 1, 1, 'těžba nehroubí');
INSERT INTO C_Podvykon VALUES (1240201, 124, 2, 1, 'těžba probírky do 40 let');
INSERT INTO C_Podvykon VALUES (1240202, 124, 2, 2, 'přibližování harvestory');
INSERT INTO C_Podvykon VALUES (1240301, 124, 3, 1, 'těžba probírky nad 40 let');
INSERT INTO C_Podvykon VALUES (1240303, 124, 3, 3, 'odvoz harvestory');
INSERT INTO C_Podvykon VALUES (1240401, 124, 4, 1, 'těžba živelní předmýtní');
INSERT INTO C_Podvykon VALUES (1240501, 124, 5, 1, 'těžba živelní mýtní');
INSERT INTO C_Podvykon VALUES (1240601, 124, 6, 1, 'těžba exhalační předmýtní');
INSERT INTO C_Podvykon VALUES (1240701, 124, 7, 1, 'těžba exhalační mýtní');
INSERT INTO C_Podvykon VALUES (1240801, 124, 8, 1, 'těžba hmyzová předmýtní');
INSERT INTO C_Podvykon VALUES (1240901, 124, 9, 1, 'těžba hmyzová mýtní');
INSERT INTO C_Podvykon VALUES (1241001, 124, 10, 1, 'těžba ostatrní předmýtní');
INSERT INTO C_Podvykon VALUES (1241101, 124, 11, 1, 'těžba ostatrní mýtní');
INSERT INTO C_Podvykon VALUES (1241201, 124, 12, 1, 'těžba mýtní úmyslná');
INSERT INTO C_Podvykon VALUES (1241301, 124, 13, 1, 'těžba mimořádná');
INSERT INTO C_Podvykon VALUES (1260004, 126, 0, 4, 'výdej do manipulace');
INSERT INTO C_Podvykon VALUES (1260005, 126, 0, 5, 'příjem z manipulace');
INSERT INTO C_Podvykon VALUES (1260006, 126, 0, 6, 'výdej do elektronických přejímek');
INSERT INTO C_Podvykon VALUES (1260007, 126, 0, 7, 'příjem z elektronických přejímek');
INSERT INTO C_Podvykon VALUES (1310103, 131, 1, 3, 'odvoz z OM');
INSERT INTO C_Podvykon VALUES (1310203, 131, 2, 3, 'odvoz z ES');
INSERT INTO C_Podvykon VALUES (1320103, 132, 1, 3, 'odvoz z OM');
INSERT INTO C_Podvykon VALUES (1320203, 132, 2, 3, 'odvoz z ES');
INSERT INTO C_Podvykon VALUES (1340004, 134, 0, 4, 'výdej do manipulace');
INSERT INTO C_Podvykon VALUES (1340005, 134, 0, 5, 'příjem z manipulace');
INSERT INTO C_Podvykon VALUES (1340006, 134, 0, 6, 'výdej do elektronických přejímek');
INSERT INTO C_Podvykon VALUES (1340007, 134, 0, 7, 'příjem z elektronických přejímek');
INSERT INTO C_Podvykon VALUES (1410111, 141, 1, 11, 'prodej dříví  na P');
INSERT INTO C_Podvykon VALUES (1410113, 141, 1, 13, 'vlastní spotřeba  na P');
INSERT INTO C_Podvykon VALUES (1410211, 141, 2, 11, 'prodej dříví  na OM');
INSERT INTO C_Podvykon VALUES (1410213, 141, 2, 13, 'vlastní spotřeba  na OM');
INSERT INTO C_Podvykon VALUES (1410311, 141, 3, 11, 'prodej dříví  na ES');
INSERT INTO C_Podvykon VALUES (1410313, 141, 3, 13, 'vlastní spotřeba  na ES');
INSERT INTO C_Podvykon VALUES (1410411, 141, 4, 11, 'prodej dřeva na stojato');
INSERT INTO C_Podvykon VALUES (1420110, 142, 1, 10, 'nákup dříví na cizí lokalitě P');
INSERT INTO C_Podvykon VALUES (1420210, 142, 2, 10, 'nákup dříví na cizí lokalitě OM');
INSERT INTO C_Podvykon VALUES (1420310, 142, 3, 10, 'nákup dříví na cizí lokalitě ES');
INSERT INTO C_Podvykon VALUES (1420410, 142, 4, 10, 'nákup dřeva na cizí lokalitě na stojato');
INSERT INTO C_Podvykon VALUES (7000112, 700, 1, 12, 'těžba dřeva k zetlení na P');
INSERT INTO C_Podvykon VALUES (7000114, 700, 1, 14, ' krádež dřeva P');
INSERT INTO C_Podvykon VALUES (7000212, 700, 2, 12, 'těžba dřeva k zetlení na OM');
INSERT INTO C_Podvykon VALUES (7000214, 700, 2, 14, ' krádež dřeva OM');
INSERT INTO C_Podvykon VALUES (7000314, 700, 3, 14, ' krádež dřeva ES');
INSERT INTO C_Podvykon VALUES (8210014, 821, 0, 3, 'odvoz z ES');

-- Default VAT rates, copied into the stock database when its rates are empty.
CREATE TABLE C_SazbaDPH (
    ID INTEGER PRIMARY KEY,
    Sazba STRING (10),
    ProcDPH REAL
);
INSERT INTO C_SazbaDPH VALUES (1, 'Základní', 21.0);
INSERT INTO C_SazbaDPH VALUES (2, 'Snížená', 15.0);

-- Moisture of delivered wood.
CREATE TABLE C_Vlhkost (
    ID_Vlhkost INTEGER UNIQUE NOT NULL PRIMARY KEY,
    Popis STRING (30)
);
INSERT INTO C_Vlhkost VALUES (1, 'Proschlé');
INSERT INTO C_Vlhkost VALUES (2, 'Syrové');

-- Manner of execution (there is no 2).
CREATE TABLE C_ZpusobProvedeni (
    ID_ZP INTEGER PRIMARY KEY UNIQUE,
    Popis STRING (30)
);
INSERT INTO C_ZpusobProvedeni VALUES (1, 'Ručně');
INSERT INTO C_ZpusobProvedeni VALUES (3, 'Mechanizovaně');

-- Locality types; type 3 "ES" is added by the external-locality editor only.
CREATE TABLE C_lokalita (
    Lokalita INTEGER PRIMARY KEY,
    Popis STRING (10)
);
INSERT INTO C_lokalita VALUES (1, 'P');
INSERT INTO C_lokalita VALUES (2, 'OM');
INSERT INTO C_lokalita VALUES (5, 'VM');
INSERT INTO C_lokalita VALUES (6, 'na pni');

-- Tree species; the rows are loaded from C_Drevina.tsv.
CREATE TABLE C_Drevina (
    NKOD INTEGER NOT NULL PRIMARY KEY,
    CKOD varchar (3) NOT NULL,
    POPIS_CS varchar (30) NOT NULL,
    POPIS_INT varchar (30) NOT NULL,
    CISLO_SLHP INTEGER NOT NULL,
    JEHL_DRUH BOOLEAN
);

-- Assortments; the ones in use are those of the price list in the stock database.
CREATE TABLE C_Sortiment (
    Sortiment INTEGER PRIMARY KEY UNIQUE,
    Jehl_druh BOOLEAN,
    Nazev STRING (80),
    Zkr_nazev STRING (80)
);
INSERT INTO C_Sortiment VALUES (100, 1, 'Jehličnaté dřevo', NULL);
INSERT INTO C_Sortiment VALUES (101, 1, 'SLABÉ SUR.KM. -SM,JD', 'SL.S.KM. -SM,JD');
INSERT INTO C_Sortiment VALUES (103, 1, 'SLABÉ SUR.KM. -MD', 'SL.S.KM. -MD');
INSERT INTO C_Sortiment VALUES (105, 1, 'SLABÉ SUR.KM. -BO,DG', 'SL.S.KM. -BO,DG');
INSERT INTO C_Sortiment VALUES (111, 1, 'VÝŘEZY 3.J. SM,JD', 'VÝŘ.3.J. SM,JD');
INSERT INTO C_Sortiment VALUES (112, 1, 'VÝŘEZY 3.J. BO', 'VÝŘ.3.J. BO');
INSERT INTO C_Sortiment VALUES (113, 1, 'VÝŘEZY 3.J. MD', 'VÝŘ.3.J. MD');
INSERT INTO C_Sortiment VALUES (115, 1, 'VÝŘEZY 3.J. OST.JEHL.', 'VÝŘ.3.J. OST.J.');
INSERT INTO C_Sortiment VALUES (117, 1, 'VÝŘEZY 3.J. DG', 'VÝŘ.3.J. DG');
INSERT INTO C_Sortiment VALUES (121, 1, 'VÝŘEZY 1+2 J. SM,JD', 'VÝŘ.1+2 J. SM,JD');
INSERT INTO C_Sortiment VALUES (122, 1, 'VÝŘEZY 1+2 J. BO', 'VÝŘ.1+2 J. BO');
INSERT INTO C_Sortiment VALUES (123, 1, 'VÝŘEZY 1+2 J. MD', 'VÝŘ.1+2 J. MD');
INSERT INTO C_Sortiment VALUES (125, 1, 'VÝŘEZY 1+2 J. OST.JEHL.', 'VÝŘ.1+2 J. OST.J.');
INSERT INTO C_Sortiment VALUES (127, 1, 'SLOUP.+SLOUP.VÝŘ. SM,JD,DG', 'SLOUP. SM,JD,DG');
INSERT INTO C_Sortiment VALUES (128, 1, 'SLOUP.+SLOUP.VÝŘ. BO,MD', 'SLOUP. BO,MD');
INSERT INTO C_Sortiment VALUES (129, 1, 'PRAŽCOVÉ VÝŘEZY JEHLIČNATÉ', 'PRAŽC.VÝŘ. JEHL.');
INSERT INTO C_Sortiment VALUES (131, 1, 'DOLOVINA JEHLIČNATÁ', 'DOLOVINA JEHL.');
INSERT INTO C_Sortiment VALUES (132, 1, 'VÝMĚT.KULATINA JEHLIČNATÁ', 'VÝMĚT JEHL.');
INSERT INTO C_Sortiment VALUES (133, 1, 'VÝMĚT.KULATINA MD', 'VÝMĚT MD');
INSERT INTO C_Sortiment VALUES (135, 1, 'VLÁKNINA BO V CEL.DÉLK.', 'VLÁK.C.D. BO');
INSERT INTO C_Sortiment VALUES (137, 1, 'VLÁKNINA DG V CEL.DÉLK.', 'VLÁK.C.D. DG');
INSERT INTO C_Sortiment VALUES (141, 1, 'TYČOVINA JEHLIČNATÁ', 'TYČOVINA JEHL.');
INSERT INTO C_Sortiment VALUES (151, 1, 'DŘEVOVINA JD', 'DŘEVOVINA JD');
INSERT INTO C_Sortiment VALUES (152, 1, 'DŘEVOVINA SM', 'DŘEVOVINA SM');
INSERT INTO C_Sortiment VALUES (153, 1, 'DŘEVOVINA BO', 'DŘEVOVINA BO');
INSERT INTO C_Sortiment VALUES (161, 1, 'VLÁKNINA SM', 'VLÁKNINA SM');
INSERT INTO C_Sortiment VALUES (162, 1, 'VLÁKNINA JD', 'VLÁKNINA JD');
INSERT INTO C_Sortiment VALUES (171, 1, 'VLÁKNINA BO ROVNANÁ', 'VLÁK.ROVN. BO');
INSERT INTO C_Sortiment VALUES (181, 1, 'PALIVO JEHLIČNATÉ V KŮŘE', 'PALIVO JEHL.');
INSERT INTO C_Sortiment VALUES (191, 1, 'KULATINA SM K POŘEZU 2A', 'KUL.SM POŘEZ 2A');
INSERT INTO C_Sortiment VALUES (192, 1, 'KULATINA SM K POŘEZU 2B', 'KUL.SM POŘEZ 2B');
INSERT INTO C_Sortiment VALUES (193, 1, 'KULATINA SM K POŘEZU 3+', 'KUL.SM POŘEZ 3+');
INSERT INTO C_Sortiment VALUES (195, 1, 'AGREGÁTNÍ KULATINA BO', 'AGR.KUL. BO');
INSERT INTO C_Sortiment VALUES (197, 1, 'KULATINA BO K POŘEZU 2B', 'KUL.BO POŘEZ 2B');
INSERT INTO C_Sortiment VALUES (200, 0, 'Listnaté dříví', NULL);
INSERT INTO C_Sortiment VALUES (201, 0, 'SLABÉ SUR.KM. -DB', 'SL.S.KM. -DB');
INSERT INTO C_Sortiment VALUES (202, 0, 'SLABÉ SUR.KM. -BK', 'SL.S.KM. -BK');
INSERT INTO C_Sortiment VALUES (203, 0, 'Dočasně 1/2013', NULL);
INSERT INTO C_Sortiment VALUES (205, 0, 'SLABÉ SUR.KM. -HB', 'SL.S.KM. -HB');
INSERT INTO C_Sortiment VALUES (208, 0, 'SLABÉ SUR.KM. -OST.TVRDÉ', 'SL.S.KM. -OST.TV.');
INSERT INTO C_Sortiment VALUES (209, 0, 'SLABÉ SUR.KM. -OST.MĚKKÉ', 'SL.S.KM. -OST.MĚ.');
INSERT INTO C_Sortiment VALUES (211, 0, 'VÝŘEZY 3.J. DB', 'VÝŘ.3.J. DB');
INSERT INTO C_Sortiment VALUES (212, 0, 'VÝŘEZY 3.J. BK', 'VÝŘ.3.J. BK');
INSERT INTO C_Sortiment VALUES (213, 0, 'Dočasně 1/2013', NULL);
INSERT INTO C_Sortiment VALUES (215, 0, 'VÝŘEZY 3.J. HB', 'VÝŘ.3.J. HB');
INSERT INTO C_Sortiment VALUES (216, 0, 'VÝŘEZY 3.J. OL,LP', 'VÝŘ.3.J. OL,LP');
INSERT INTO C_Sortiment VALUES (217, 0, 'VÝŘEZY 3.J. TP', 'VÝŘ.3.J. TP');
INSERT INTO C_Sortiment VALUES (218, 0, 'VÝŘEZY 3.J. OST.TVRDÉ', 'VÝŘ.3.J. OST.TV.');
INSERT INTO C_Sortiment VALUES (219, 0, 'VÝŘEZY 3.J. OST.MĚKKÉ', 'VÝŘ.3.J. OST.MĚ.');
INSERT INTO C_Sortiment VALUES (221, 0, 'VÝŘEZY 1+2 J. DB', 'VÝŘ.1+2 J. DB');
INSERT INTO C_Sortiment VALUES (222, 0, 'VÝŘEZY 1+2 J. BK', 'VÝŘ.1+2 J. BK');
INSERT INTO C_Sortiment VALUES (228, 0, 'VÝŘEZY 1+2 J. OST.TVRDÉ', 'VÝŘ.1+2 J. OST.TV.');
INSERT INTO C_Sortiment VALUES (229, 0, 'VÝŘEZY 1+2 J. OST.MĚKKÉ', 'VÝŘ.1+2 J. OST.MĚ.');
INSERT INTO C_Sortiment VALUES (231, 0, 'VLÁKNINA KRÁCENÁ DB', 'VLÁK.KR. DB');
INSERT INTO C_Sortiment VALUES (232, 0, 'VLÁKNINA KRÁCENÁ BK', 'VLÁK.KR. BK');
INSERT INTO C_Sortiment VALUES (235, 0, 'VLÁKNINA KRÁCENÁ MĚKKÉ', 'VLÁK.KR. MĚKKÉ');
INSERT INTO C_Sortiment VALUES (236, 0, 'VLÁKNINA DB V CEL.DÉLK.', 'VLÁK.C.D. DB');
INSERT INTO C_Sortiment VALUES (237, 0, 'VLÁKNINA BK V CEL.DÉLK.', 'VLÁK.C.D. BK');
INSERT INTO C_Sortiment VALUES (238, 0, 'VLÁKNINA TVRDÉ V CEL.DÉLK.', 'VLÁK.C.D. TVRDÉ');
INSERT INTO C_Sortiment VALUES (239, 0, 'VLÁKNINA MĚKKÉ V CEL.DÉLK.', 'VLÁK.C.D. MĚKKÉ');
INSERT INTO C_Sortiment VALUES (260, 0, 'dočasně BK vlák 1/2013', NULL);
INSERT INTO C_Sortiment VALUES (280, 0, 'Dočasně 1/2013', NULL);
INSERT INTO C_Sortiment VALUES (281, 0, 'PALIVO LISTNATÉ MĚKKÉ', 'PALIVO LIST.MĚ.');
INSERT INTO C_Sortiment VALUES (291, 0, 'KULATINA DB K POŘEZU', 'KUL.DB POŘEZ');
INSERT INTO C_Sortiment VALUES (292, 0, 'KULATINA BK K POŘEZU', 'KUL.BK POŘEZ');
INSERT INTO C_Sortiment VALUES (293, 0, 'Dočasně 1/2013', NULL);
INSERT INTO C_Sortiment VALUES (295, 0, 'KULATINA BR K POŘEZU', 'KUL.BR POŘEZ');
INSERT INTO C_Sortiment VALUES (296, 0, 'KULATINA JV,JS K POŘEZU', 'KUL.JV,JS POŘEZ');
INSERT INTO C_Sortiment VALUES (297, 0, 'KULATINA OST.LIST. K POŘEZU', 'KUL.OST.L. POŘEZ');
INSERT INTO C_Sortiment VALUES (298, 0, 'SUR.KMENY LIST. -OST.TVRDÉ', 'S.KM.L. -OST.TV.');
INSERT INTO C_Sortiment VALUES (299, 0, 'SUR.KMENY LIST. -OST.MĚKKÉ', 'S.KM.L. -OST.MĚ.');
INSERT INTO C_Sortiment VALUES (311, 1, 'VÝŘEZY 3.J. SM,JD - SKLAD', 'VÝŘ.3.J. SM,JD SKL.');
INSERT INTO C_Sortiment VALUES (313, 1, 'VÝŘEZY 3.J. MD - SKLAD', 'VÝŘ.3.J. MD SKL.');
INSERT INTO C_Sortiment VALUES (321, 1, 'VÝŘEZY 1+2 J. SM,JD - SKLAD', 'VÝŘ.1+2 SM,JD SKL.');
INSERT INTO C_Sortiment VALUES (323, 1, 'VÝŘEZY 1+2 J. MD - SKLAD', 'VÝŘ.1+2 MD SKL.');
INSERT INTO C_Sortiment VALUES (325, 1, 'VÝŘEZY 1+2 J. OST.JEHL. - SKLAD', 'VÝŘ.1+2 OST.J. SKL.');
INSERT INTO C_Sortiment VALUES (327, 1, 'SLOUP.+SLOUP.VÝŘ. SM,JD,DG - SKLAD', 'SLOUP. SM,JD SKL.');
INSERT INTO C_Sortiment VALUES (331, 1, 'VLÁKNINA SM,JD - SKLAD', 'VLÁK. SM,JD SKL.');
INSERT INTO C_Sortiment VALUES (333, 1, 'VLÁKNINA MD - SKLAD', 'VLÁK. MD SKL.');
INSERT INTO C_Sortiment VALUES (421, 0, 'VÝŘEZY 1+2 J. DB - SKLAD', 'VÝŘ.1+2 DB SKL.');
INSERT INTO C_Sortiment VALUES (422, 0, 'VÝŘEZY 1+2 J. BK - SKLAD', 'VÝŘ.1+2 BK SKL.');
INSERT INTO C_Sortiment VALUES (999, 1, 'NEEXISTUJÍCÍ', 'NEEXISTUJÍCÍ');

-- Header of the production document being edited; columns are the field
-- numbers of the paper form. Emptied at every start.
CREATE TABLE VYRLISTHPRAC (
    "12" INTEGER,
    "13" INTEGER,
    "00" INTEGER,
    "14" INTEGER,
    "15" INTEGER,
    "17" INTEGER,
    "18" INTEGER,
    "10" INTEGER,
    "22" INTEGER,
    "23" INTEGER,
    OPRAVA INTEGER,
    ID_PODNIK INTEGER
);
INSERT INTO VYRLISTHPRAC VALUES (2013, 1, 1, 1, 1, 1, 1, 1, 1, 411203, 0, 1);
INSERT INTO VYRLISTHPRAC VALUES (2013, 2, 1, 1, 1, 1, 2, 2, 1, 411203, 0, 1);
INSERT INTO VYRLISTHPRAC VALUES (2013, 3, 1, 1, 1, 1, 3, 3, 1, 411203, 0, 1);
INSERT INTO VYRLISTHPRAC VALUES (2013, 4, 1, 1, 1, 1, 4, 4, 1, 411203, 0, 1);
INSERT INTO VYRLISTHPRAC VALUES (2013, 5, 1, 1, 1, 1, 5, 5, 1, 411203, 0, 1);
INSERT INTO VYRLISTHPRAC VALUES (2013, 6, 1, 1, 1, 1, 6, 6, 1, 411203, 0, 1);
INSERT INTO VYRLISTHPRAC VALUES (2013, 7, 1, 1, 1, 1, 7, 7, 1, 411203, 0, 1);
INSERT INTO VYRLISTHPRAC VALUES (2013, 8, 1, 1, 1, 1, 8, 8, 1, 411203, 0, 1);
INSERT INTO VYRLISTHPRAC VALUES (2013, 9, 1, 1, 1, 1, 9, 9, 1, 411203, 0, 1);

-- Records of the production document being edited. Emptied at every start.
CREATE TABLE VYRLISTDETPRAC (
    "98" VARCHAR(80),
    "34" INTEGER,
    "33" INTEGER,
    "51" INTEGER,
    "52" INTEGER,
    "72" INTEGER,
    "53" INTEGER,
    "40" INTEGER,
    "41" VARCHAR(3),
    "43" VARCHAR(3),
    "26" INTEGER,
    "54" VARCHAR(3),
    "55" VARCHAR(3),
    "57" INTEGER,
    "59" VARCHAR(14),
    "61" DOUBLE,
    "62" DOUBLE,
    "63" DOUBLE,
    "71" INTEGER,
    ZPUSOBPROVEDENI INTEGER,
    PODVYKON INTEGER,
    ID_LOKALITA INTEGER,
    ID_ETAZ INTEGER,
    ID_LOKALITA_CIL INTEGER,
    ID_ETAZ_CIL INTEGER,
    POROST VARCHAR(3)
);
INSERT INTO VYRLISTDETPRAC VALUES ('těžba mýtní úmyslná', 1, 1, 111, 12, 0, 1, 12, 'a', '1', NULL, 'P', NULL, 1, 'Ručně', 0.45, 38.6, NULL, 111, 1, 1111201, 1, 1, NULL, NULL, '7');
INSERT INTO VYRLISTDETPRAC VALUES ('soustřeďování P-OM', 2, 2, 121, 3, 0, 2, 12, 'a', '1', NULL, 'P', 'OM', 1, 'Mechanizovaně', NULL, 38.6, NULL, 111, 3, 1210302, 1, 1, 2, NULL, '7');
INSERT INTO VYRLISTDETPRAC VALUES ('odvoz z OM', 3, 3, 131, 1, 0, 3, NULL, NULL, NULL, NULL, 'OM', NULL, 1, 'Mechanizovaně', NULL, 38.6, NULL, 111, 3, 1310103, 2, NULL, NULL, NULL, NULL);

-- Header of the delivery note being edited. Emptied at every start.
CREATE TABLE DODLISTHLAVPRAC (
    "7" INTEGER,
    "8" INTEGER,
    "10" INTEGER,
    "11" INTEGER,
    "26" INTEGER,
    "27" INTEGER,
    "29" INTEGER,
    "18" INTEGER,
    "19" INTEGER,
    "20" INTEGER,
    "36" INTEGER,
    "12" INTEGER,
    "13" INTEGER,
    "14" INTEGER,
    "15" INTEGER,
    OPRAVA INTEGER,
    ID_FAKTURA INTEGER,
    DPH BOOLEAN,
    ID_PODNIK INTEGER
);

-- Lines of the delivery note being edited. Emptied at every start.
CREATE TABLE DODLISTDODPRAC (
    "53" VARCHAR(20),
    "54" INTEGER,
    "56" DOUBLE,
    "57" DOUBLE,
    "58" DOUBLE,
    "59" DOUBLE,
    POHYB INTEGER,
    ID_DODAVKA INTEGER,
    VLHKOST INTEGER,
    ELPREJIMKA INTEGER
);
