#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "math/algebra/Vector2.h"
#include "math/primitive/AxisAlignedBox2.h"

namespace orvex::geometry::label {

/// The box around boxes given by their centres and reaches, grown as `Box2f::expand` grows it, to
/// the bit: the same comparisons in the same order, four lanes at a time.
class GrowingBox {
public:
    /// The box from `center - reach` to `center + reach`, which the box then holds unless it is
    /// empty.
    math::Box2f add(const math::Vector2f& center, const math::Vector2f& reach) {
        // The corners are summed one component at a time by the vectors' own operators, as a box
        // built from `center - reach` and `center + reach` is: a compiler may swap the operands of
        // a sum, which changes only which of two NaNs is kept, and one compiler does so for a sum
        // of four lanes but not for these.
        const math::Box2f box(center - reach, center + reach);
#if defined(__SSE__)
        // The box is kept as its lowest x and y and its negated highest: a maximum is the negated
        // minimum of the negated values, and a comparison with the corner as its first operand
        // keeps what the box had on a tie, or where the corner is not a number.
        if (!box.isEmpty()) {
            const __m128 part = _mm_setr_ps(box.min.x, box.min.y, box.max.x, box.max.y);
            const __m128 sign = _mm_setr_ps(0.0f, 0.0f, -0.0f, -0.0f);
            const __m128 low = _mm_xor_ps(_mm_movelh_ps(part, part), sign);
            const __m128 high = _mm_xor_ps(_mm_movehl_ps(part, part), sign);
            _lanes = _mm_min_ps(low, _lanes);
            _lanes = _mm_min_ps(high, _lanes);
        }
#else
        _box.expand(box);
#endif
        return box;
    }

    math::Box2f get() const {
#if defined(__SSE__)
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, _lanes);
        return {lanes[0], lanes[1], -lanes[2], -lanes[3]};
#else
        return _box;
#endif
    }

private:
#if defined(__SSE__)
    __m128 _lanes = _mm_setr_ps(math::Box2f().min.x, math::Box2f().min.y, -math::Box2f().max.x,
                                -math::Box2f().max.y);
#else
    math::Box2f _box;
#endif
};

}  // namespace orvex::geometry::label
