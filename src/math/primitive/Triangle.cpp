/*
 * Holds the triangle's text form, compiled here for double and float alone.
 */
#include "math/primitive/Triangle.h"

#include "math/Text.h"

namespace orvex::math::primitive {

template <class T, class F>
std::string TriangleT<T, F>::toString() const {
    return detail::concatenate("(", a, ",", b, c, ")");
}

template struct TriangleT<double>;
template struct TriangleT<float>;

}  // namespace orvex::math::primitive
