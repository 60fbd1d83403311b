#pragma once

#include <memory>
#include <string>

#include "math/Fwd.h"
#include "physics/chunk/IChunk.h"
#include "scene/SceneFwd.h"

namespace orvex::test {

/// A chunk of the given triangles, with its bound fitted.
std::shared_ptr<physics::IChunk> makeChunk(const std::string& id,
                                           const physics::chunk::ChunkVertices& vertices,
                                           const physics::chunk::ChunkIndices& indices);

/// A square facing up, `halfSide` to each side of the origin, at height `z`.
std::shared_ptr<physics::IChunk> makeSquareChunk(const std::string& id, float halfSide, float z);

/// A shape at the origin with one mesh that can be culled and picked: `chunks`, a triangle model
/// and one renderable. It has no buffers, so no pass can draw it.
std::shared_ptr<scene::IShape> makePickableShape(
    std::vector<std::shared_ptr<physics::IChunk>> chunks);

}  // namespace orvex::test
