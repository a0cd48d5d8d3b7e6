#pragma once

#include <QtGlobal>

namespace kmenak {

// The codes the ledger's documents carry, as the code lists of the
// code-list database define them.

// Movement kind (DruhPohybu, code list C_Pohyb).
enum class MovementKind : int {
    Felling = 1,                  // Těžba
    Skidding = 2,                 // Soustřeďování
    Haulage = 3,                  // Odvoz
    IssueToManipulation = 4,      // Výdej do manipulace
    ReceiptFromManipulation = 5,  // Příjem z manipulace
    IssueToAcceptance = 6,        // Výdej do elektronických přejímek
    ReceiptFromAcceptance = 7,    // Příjem z elektronických přejímek
    LeftStanding = 8,             // Ponechání dříví k zetlení (nastojato)
    PurchaseAtExternal = 10,      // Nákup dříví od cizích na cizí lokalitě
    SaleAtLocality = 11,          // Prodej dříví na lokalitě
    FellingLeftToRot = 12,        // Těžba dříví k zetlení
    OwnConsumption = 13,          // Vlastní spotřeba
    Theft = 14,                   // Krádež
};

// Performance code (Vykon, code list C_Vykon).
enum class Performance : int {
    FellingOwn = 111,
    FellingContracted = 112,
    SkiddingOwn = 121,
    SkiddingContracted = 122,
    HarvesterProduction = 124,
    ManipulationAtLanding = 126,
    HaulageOwn = 131,
    HaulageContracted = 132,
    ManipulationAtExpedition = 134,
    Sale = 141,
    SaleOfPurchased = 142,
    ProductionOverhead = 700,
    HaulageFromExpedition = 821,
};

// Locality type (Lokalita.Lokalita, code list C_lokalita); 3 stands for an
// expedition warehouse where a list adds it.
enum class LocalityType : int {
    Stand = 1,      // "P"
    Landing = 2,    // "OM"
    Expedition = 3, // "ES"
    Yard = 5,       // "VM"
    Standing = 6,   // "na pni"
};

// Warehouses from this number on are the expedition warehouses of centres;
// customers and suppliers are below it (their IČO).
inline constexpr qint64 kExpeditionWarehouseBase = 90000000;

// The expedition warehouse of a centre.
constexpr qint64 expeditionWarehouse(qint64 zavod, qint64 stredisko)
{
    return kExpeditionWarehouseBase + zavod * 1000000 + stredisko * 100000;
}

// A production record's sub-performance (ID_Podvykon) joins the performance
// code, the sub-performance number and the movement kind.
struct SubPerformance {
    int vykon = 0;
    int sub = 0;
    int kind = 0;
};

constexpr int composeSubPerformance(const SubPerformance& p) { return p.vykon * 10000 + p.sub * 100 + p.kind; }

constexpr SubPerformance decomposeSubPerformance(int code)
{
    return {code / 10000, (code % 10000) / 100, code % 100};
}

// Codes above this are in the current form; below it an old database's
// form (performance * 1000 + sub-performance * 10 + kind).
inline constexpr int kCurrentSubPerformanceFrom = 1000000;

// The old form of a sub-performance code converted to the current one;
// current codes stay.
constexpr int convertedSubPerformance(int code)
{
    if (code > kCurrentSubPerformanceFrom)
        return code;
    return composeSubPerformance({code / 1000, (code % 1000) / 10, code % 10});
}

} // namespace kmenak
