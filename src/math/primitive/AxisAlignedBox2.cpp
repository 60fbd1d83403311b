/*
 * Prints a flat box as its low and high corners, and instantiates the type for both precisions.
 */
#include "math/primitive/AxisAlignedBox2.h"

#include "math/Text.h"

namespace orvex::math::primitive {

template <class T, class F>
std::string AxisAlignedBox2T<T, F>::toString() const {
    return detail::concatenate("(", min, ",", max, ")");
}

template struct AxisAlignedBox2T<double>;
template struct AxisAlignedBox2T<float>;

}  // namespace orvex::math::primitive
