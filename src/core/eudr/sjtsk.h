#pragma once

#include <QString>

struct pj_ctx;
struct PJconsts;

namespace kmenak {

// A point of the plan in S-JTSK (Křovák): X southing and Y westing in
// metres, both positive in Czechia.
struct SjtskPoint {
    double x = 0;
    double y = 0;
    bool operator==(const SjtskPoint&) const = default;
};

struct LonLat {
    double lon = 0;
    double lat = 0;
};

// S-JTSK to WGS 84 through PROJ (EPSG:5514 to EPSG:4326, the operation PROJ
// picks for the point's area). Built once per import; not to be shared
// between threads.
class SjtskToWgs84 {
public:
    // Throws AppError when PROJ cannot build the transformation (its
    // database missing, for instance).
    SjtskToWgs84();
    ~SjtskToWgs84();
    SjtskToWgs84(const SjtskToWgs84&) = delete;
    SjtskToWgs84& operator=(const SjtskToWgs84&) = delete;

    // Transforms count points into out (longitude, latitude in degrees);
    // false when PROJ cannot transform one of them.
    bool transform(const SjtskPoint* points, LonLat* out, int count);

    // The name of the operation used for the last point transformed.
    QString lastOperation();

private:
    pj_ctx* ctx_ = nullptr;
    PJconsts* pj_ = nullptr;
};

} // namespace kmenak
