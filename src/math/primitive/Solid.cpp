/*
 * Writes a solid as its three dimensions followed by its placement; the kind is not part of the
 * text.
 */
#include "math/primitive/Solid.h"

#include "math/Text.h"

namespace orvex::math::primitive {

template <SolidKind Kind, class T, class F>
std::string SolidT<Kind, T, F>::toString() const {
    return detail::concatenate("(", dimension0, ",", dimension1, ",", dimension2, position,
                               orientation, ")");
}

// The body is not in the header, so another kind or scalar type needs its own line here to link.
template struct SolidT<SolidKind::Cone, double, double>;
template struct SolidT<SolidKind::Cone, float, float>;
template struct SolidT<SolidKind::Cylinder, double, double>;
template struct SolidT<SolidKind::Cylinder, float, float>;

}  // namespace orvex::math::primitive
