#pragma once

#include <array>
#include <cstdint>

#include "geometry/buffer/IndexedPool.h"
#include "math/algebra/Vector4.h"

namespace orvex::geometry::buffer {

/// The component of an 8-bit normal that stands for 1.
inline constexpr std::int8_t kUnitNormal = 127;

/// A vertex of a solid's faces. Copied byte for byte into buffers of the `VMVertex` layout.
template <typename T>
struct VectorMeshVertexT {
    math::algebra::Vector4T<T> position;
    std::array<std::int16_t, 2> uv{};  ///< The style's first texel, times `kDFFixedPointScale`.
    std::array<std::int8_t, 4> normal{};
};

/// A vertex of a solid's outline, in the `VMOVertex` layout.
template <typename T>
struct VectorMeshEdgeVertexT {
    math::algebra::Vector4T<T> position;
    std::array<std::int16_t, 2> uv{};
};

static_assert(sizeof(VectorMeshVertexT<float>) == 24 && sizeof(VectorMeshEdgeVertexT<float>) == 20);

/// One solid: its triangles, and the lines of its outline.
template <typename T>
struct VectorMeshBufferT {
    IndexedSpan<VectorMeshVertexT<T>> faces;
    IndexedSpan<VectorMeshEdgeVertexT<T>> edges;
};

/// The solids of one style collection. Each is an item of both pools.
template <typename T>
struct VectorMeshBufferListT {
    IndexedPool<VectorMeshVertexT<T>> faces;
    IndexedPool<VectorMeshEdgeVertexT<T>> edges;

    void closeItem() {
        faces.closeItem();
        edges.closeItem();
    }

    std::size_t size() const { return faces.size(); }
    VectorMeshBufferT<T> operator[](std::size_t item) const { return {faces[item], edges[item]}; }
};

}  // namespace orvex::geometry::buffer
