#pragma once

// Declares the interfaces of culling and picking, and makes each reachable as `physics::Name`.

namespace orvex::physics {

class IPhysicsModel;
class IPickView;

namespace bound {
class IBoundingVolume;
class ILabelBound;
}  // namespace bound

namespace bvh {
class IBoundingVolumeHierachy;
class ILabelBVHNode;
}  // namespace bvh

namespace chunk {
class IChunk;
class ILabelChunk;
}  // namespace chunk

namespace pick {
struct Collision;
class ICollisions;
class IPicker;
}  // namespace pick

using bound::IBoundingVolume;
using bound::ILabelBound;
using bvh::IBoundingVolumeHierachy;
using bvh::ILabelBVHNode;
using chunk::IChunk;
using chunk::ILabelChunk;
using pick::Collision;
using pick::ICollisions;
using pick::IPicker;

}  // namespace orvex::physics
