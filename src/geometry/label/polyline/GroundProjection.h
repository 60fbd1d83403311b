#pragma once

#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/toolkit/Rectangle.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::geometry::label {

/// What the view's `project2d` does for points at height 0, folded into one homography. A road name
/// projects five points for each glyph in every frame, the four corners at once.
class GroundProjection {
public:
    GroundProjection(const math::Matrix4d& viewProjection,
                     const base::toolkit::RectangleI& viewport)
        : _w(_groundRow(viewProjection, 3)),
          _x((_w + _groundRow(viewProjection, 0)) * (viewport.width * 0.5)),
          _y((_w - _groundRow(viewProjection, 1)) * (viewport.height * 0.5)) {}

    math::Vector2f operator()(const math::Vector2d& ground) const {
        const math::Vector3d point(ground, 1.0);
        return ToVector2f(math::Vector2d(_x.dot(point), _y.dot(point)) * (1.0 / _w.dot(point)));
    }

    /// Two points at once, each with the same arithmetic as above, and so the same result.
    std::pair<math::Vector2f, math::Vector2f> operator()(const math::Vector2d& first,
                                                         const math::Vector2d& second) const {
#if defined(__SSE2__)
        const __m128d x = _mm_set_pd(second.x, first.x);
        const __m128d y = _mm_set_pd(second.y, first.y);
        // A row's dot product with (x, y, 1): its third term is the row's own, times one.
        const auto dot = [&x, &y](const Lanes& row) {
            return _mm_add_pd(_mm_add_pd(_mm_mul_pd(row.x, x), _mm_mul_pd(row.y, y)), row.z);
        };
        const auto& [w, across, down] = _lanes;
        const __m128d scale = _mm_div_pd(_mm_set1_pd(1.0), dot(w));
        const __m128 xs = _mm_cvtpd_ps(_mm_mul_pd(dot(across), scale));
        const __m128 ys = _mm_cvtpd_ps(_mm_mul_pd(dot(down), scale));
        alignas(16) float both[4];
        _mm_store_ps(both, _mm_unpacklo_ps(xs, ys));
        return {{both[0], both[1]}, {both[2], both[3]}};
#else
        return {(*this)(first), (*this)(second)};
#endif
    }

    /// Four points at once, again with the same arithmetic and result as one at a time. A caller
    /// that is built for wider registers takes all four in one go.
    std::array<math::Vector2f, 4> operator()(const std::array<math::Vector2d, 4>& points) const {
        using Doubles = double __attribute__((vector_size(32)));
        using Floats = float __attribute__((vector_size(16)));
        const Doubles x = {points[0].x, points[1].x, points[2].x, points[3].x};
        const Doubles y = {points[0].y, points[1].y, points[2].y, points[3].y};
        const Doubles scale = 1.0 / (_w.x * x + _w.y * y + _w.z);
        const Floats across = __builtin_convertvector((_x.x * x + _x.y * y + _x.z) * scale, Floats);
        const Floats down = __builtin_convertvector((_y.x * x + _y.y * y + _y.z) * scale, Floats);
        return {{{across[0], down[0]},
                 {across[1], down[1]},
                 {across[2], down[2]},
                 {across[3], down[3]}}};
    }

    /// Which way a ground `direction` runs on the screen at the ground point that projects to
    /// `screen`. Its length has a factor that is the same for every direction at that point, and is
    /// negative behind the camera, so two directions there compare by the sign of their dot
    /// product.
    math::Vector2d along(const math::Vector2f& screen, const math::Vector2d& direction) const {
        const double w = _w.x * direction.x + _w.y * direction.y;
        return {_x.x * direction.x + _x.y * direction.y - screen.x * w,
                _y.x * direction.x + _y.y * direction.y - screen.y * w};
    }

private:
    static math::Vector3d _groundRow(const math::Matrix4d& matrix, int row) {
        return {matrix(row, 0), matrix(row, 1), matrix(row, 3)};
    }

    math::Vector3d _w;
    math::Vector3d _x;
    math::Vector3d _y;
#if defined(__SSE2__)
    /// A row with each of its terms in both lanes, as two points at once take it.
    struct Lanes {
        explicit Lanes(const math::Vector3d& row)
            : x(_mm_set1_pd(row.x)), y(_mm_set1_pd(row.y)), z(_mm_set1_pd(row.z)) {}
        __m128d x;
        __m128d y;
        __m128d z;
    };
    std::array<Lanes, 3> _lanes{Lanes(_w), Lanes(_x), Lanes(_y)};
#endif
};

}  // namespace orvex::geometry::label
