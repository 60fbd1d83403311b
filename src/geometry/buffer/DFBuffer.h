#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/buffer/DFVertex.h"
#include "geometry/buffer/IndexedPool.h"
#include "math/algebra/Vector.h"

namespace orvex::geometry::buffer {

/// What picking needs to know of one polygon.
struct DFEntity {
    /// The polygon's place among the indices of its batch, known once that is packed.
    std::uint32_t indexOffset = 0;
    std::uint32_t indexCount = 0;
    std::shared_ptr<std::vector<math::Vector4f>> points;
    std::vector<std::uint16_t> indices;  ///< Triangles over `points`.
    std::map<std::string, std::string> properties;
    math::Vector3f min;
    math::Vector3f max;
};

/// The triangles of one line, one fill or one polygon's outlines.
template <typename T>
using DFBufferT = IndexedSpan<DFVertexT<T>>;

/// The buffers of one style collection, in drawing order.
template <typename T>
struct DFBufferListT {
    IndexedPool<DFVertexT<T>> pool;
    /// By the position of the buffer that holds the polygon's fill. Most buffers have none.
    std::map<std::size_t, DFEntity> entities;

    std::size_t size() const { return pool.size(); }
    DFBufferT<T> operator[](std::size_t buffer) const { return pool[buffer]; }

    /// Puts the buffers of `other` after these.
    void append(DFBufferListT&& other) {
        for (auto& [buffer, entity] : other.entities) {
            entities.emplace(size() + buffer, std::move(entity));
        }
        pool.append(std::move(other.pool));
    }
};

}  // namespace orvex::geometry::buffer
