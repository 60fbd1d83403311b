/*
 * Cuts a polygon into triangles, but first looks for a kept result for the same points, rings and
 * allowance. Only results that were cut short are kept.
 */
#include "geometry/builder/Triangulator.h"

#include <numeric>

#include "geometry/builder/CutShortPolygons.h"
#include "geometry/builder/EarClipper.h"

namespace orvex::geometry::polygon::processing {

template <class T>
void TriangulatorT<T>::ClipEars(std::vector<std::uint16_t>* indices,
                                std::span<const math::algebra::Vector2T<T>> points,
                                std::span<const std::uint16_t> ringSizes,
                                ClippingAllowance* allowance) {
    thread_local detail::EarClipperT<T, std::uint16_t> clipper;
    ClippingAllowance own;
    ClippingAllowance& payload = allowance ? *allowance : own;
    // A cancelled request clips nothing, and so finds nothing kept either.
    const bool mayBeKept = !payload.isCancelled() && ringSizes.size() > 0;
    // Summed as `std::size_t`, so two rings of 40000 points give 80000 instead of wrapping at 16
    // bits.
    const std::size_t pointCount =
        std::accumulate(ringSizes.begin(), ringSizes.end(), std::size_t{0});
    const std::uint64_t allowed = payload.allowanceFor(pointCount);
    CutShortPolygons& kept = CutShortPolygons::process();
    std::uint64_t steps = 0;
    if (mayBeKept && pointCount <= points.size() &&
        kept.find(points.first(pointCount), ringSizes, allowed, *indices, steps)) {
        // A reused result still costs the payload the steps that were recorded when it was
        // clipped.
        payload.spend(steps, /*wasCutShort=*/true);
        return;
    }
    const std::uint64_t spentBefore = payload.spent();
    const std::uint64_t cutShortBefore = payload.polygonsCutShort();
    clipper.triangulate(*indices, points, ringSizes, payload);
    // The payload may carry counts from earlier polygons, so only the differences belong to this
    // one. After a cancel the triangles may not follow from the allowance alone, so they are not
    // kept.
    if (mayBeKept && payload.polygonsCutShort() > cutShortBefore && !payload.isCancelled()) {
        kept.keep(points.first(pointCount), ringSizes, allowed, *indices,
                  payload.spent() - spentBefore);
    }
}

template class TriangulatorT<float>;

}  // namespace orvex::geometry::polygon::processing
