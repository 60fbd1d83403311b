#pragma once

#include "base/toolkit/Rectangle.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::geometry::label {

/// What the view's `project2d` does for points at height 0, folded into one homography. A road name
/// projects five points for each glyph in every frame.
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

private:
    static math::Vector3d _groundRow(const math::Matrix4d& matrix, int row) {
        return {matrix(row, 0), matrix(row, 1), matrix(row, 3)};
    }

    math::Vector3d _w;
    math::Vector3d _x;
    math::Vector3d _y;
};

}  // namespace orvex::geometry::label
