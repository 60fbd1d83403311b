/*
 * Prints an ellipse as its radii, axis and centre, and instantiates the type for both precisions.
 */
#include "math/primitive/Ellipse.h"

#include "math/Text.h"

namespace orvex::math::primitive {

template <class T, class F>
std::string EllipseT<T, F>::toString() const {
    return detail::concatenate("(", a, ",", b, ",", axis, center, ")");
}

template struct EllipseT<double>;
template struct EllipseT<float>;

}  // namespace orvex::math::primitive
