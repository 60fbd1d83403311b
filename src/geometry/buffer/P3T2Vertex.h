#pragma once

#include "math/algebra/Vector3.h"

namespace orvex::geometry::buffer {

/// A textured vertex of patterns and symbols, in the `PT` layout.
template <typename T>
struct P3T2VertexT {
    P3T2VertexT() = default;
    P3T2VertexT(const math::algebra::Vector2T<T>& point, T z, T u, T v)
        : position(point, z), uv(u, v) {}

    math::algebra::Vector3T<T> position;
    math::algebra::Vector2T<T> uv;
};

static_assert(sizeof(P3T2VertexT<float>) == 20);

}  // namespace orvex::geometry::buffer
