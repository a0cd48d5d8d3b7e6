/*
 * Holds a PROJ context and one EPSG:5514→EPSG:4326 transformation normalized to longitude-latitude
 * order. The constructor builds both or throws, the destructor frees them, and transform negates
 * plan coordinates into the output buffer and has PROJ convert that buffer in place.
 */
#include "eudr/sjtsk.h"

#include "base/error.h"

#include <proj.h>

#include <cmath>

namespace kmenak {

SjtskToWgs84::SjtskToWgs84()
{
    ctx_ = proj_context_create();
    PJ* crsToCrs = ctx_ ? proj_create_crs_to_crs(ctx_, "EPSG:5514", "EPSG:4326", nullptr) : nullptr;
    if (crsToCrs) {
        // EPSG:4326 is latitude first; GeoJSON wants longitude first.
        pj_ = proj_normalize_for_visualization(ctx_, crsToCrs);
        proj_destroy(crsToCrs);
    }
    if (!pj_) {
        // The error text is read before the context is freed; a throwing constructor gets no
        // destructor call, so the context is released here.
        const QString why = ctx_ ? QString::fromUtf8(proj_context_errno_string(ctx_, proj_context_errno(ctx_)))
                                 : QString();
        if (ctx_)
            proj_context_destroy(ctx_);
        throw AppError(QStringLiteral("Převod souřadnic S-JTSK na WGS 84 není k dispozici (knihovna PROJ: %1). "
                                      "Zkontrolujte instalaci programu.")
                           .arg(why));
    }
}

SjtskToWgs84::~SjtskToWgs84()
{
    proj_destroy(pj_);
    proj_context_destroy(ctx_);
}

bool SjtskToWgs84::transform(const SjtskPoint* points, LonLat* out, int count)
{
    // EPSG:5514 is easting and northing: the negated Y and X of the plan.
    for (int i = 0; i < count; ++i) {
        // For example, plan X 1 100 000 and Y 700 000 become easting −700 000 and northing −1 100
        // 000.
        out[i].lon = -points[i].y;
        out[i].lat = -points[i].x;
    }
    const size_t stride = sizeof(LonLat);
    // The conversion runs in place over out, striding over whole LonLat records; it returns how
    // many points it handled.
    const size_t n = proj_trans_generic(pj_, PJ_FWD, &out[0].lon, stride, size_t(count), &out[0].lat, stride,
                                        size_t(count), nullptr, 0, 0, nullptr, 0, 0);
    if (n != size_t(count))
        return false;
    // A point PROJ cannot convert comes back with non-finite coordinates rather than failing the
    // call.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(out[i].lon) || !std::isfinite(out[i].lat))
            return false;
    return true;
}

QString SjtskToWgs84::lastOperation()
{
    PJ* op = proj_trans_get_last_used_operation(pj_);
    if (!op)
        return QString();
    const QString name = QString::fromUtf8(proj_get_name(op));
    // The operation object belongs to the caller, so it is destroyed after its name is copied.
    proj_destroy(op);
    return name;
}

} // namespace kmenak
