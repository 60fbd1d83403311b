#include "geometry/builder/Triangulator.h"

#include "geometry/builder/EarClipper.h"

namespace orvex::geometry::polygon::processing {

template <class T>
void TriangulatorT<T>::ClipEars(std::vector<std::uint16_t>* indices,
                                std::span<const math::algebra::Vector2T<T>> points,
                                std::span<const std::uint16_t> ringSizes,
                                ClippingAllowance* allowance) {
    thread_local detail::EarClipperT<T, std::uint16_t> clipper;
    ClippingAllowance own;
    clipper.triangulate(*indices, points, ringSizes, allowance ? *allowance : own);
}

template class TriangulatorT<float>;

}  // namespace orvex::geometry::polygon::processing
