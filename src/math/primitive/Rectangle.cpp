/*
 * Defines the rectangle's text form outside the header, so only the scalar types instantiated at
 * the end can link.
 */
#include "math/primitive/Rectangle.h"

#include "math/Text.h"

namespace orvex::math::primitive {

template <class T, class F>
std::string RectangleT<T, F>::toString() const {
    return detail::concatenate("(", x, ",", y, ",", width, ",", height, ")");
}

template struct RectangleT<double>;
template struct RectangleT<float>;

}  // namespace orvex::math::primitive
