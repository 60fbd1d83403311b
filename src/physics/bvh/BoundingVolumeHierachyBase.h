#pragma once

#include <utility>

#include "base/object/ObjectBase.h"
#include "physics/bvh/IBoundingVolumeHierachy.h"

namespace orvex::physics::bvh {

/// What every hierarchy keeps: its bound, its mesh and whether it is a leaf. `I` is the interface
/// that it implements, `IBoundingVolumeHierachy` or one that extends it.
template <class I = IBoundingVolumeHierachy>
class BoundingVolumeHierachyBase : public base::object::ObjectBase<I> {
public:
    explicit BoundingVolumeHierachyBase(std::shared_ptr<IBoundingVolume> bound)
        : _bound(std::move(bound)) {}

    bool isLeaf() const override { return _leaf; }
    std::uint32_t getDepth() const override { return 0; }
    const scene::IMesh* getMesh() const override { return _mesh; }
    void setMesh(const scene::IMesh* mesh) override { _mesh = mesh; }
    const std::shared_ptr<IBoundingVolume>& getBound() const override { return _bound; }

protected:
    std::shared_ptr<IBoundingVolume> _bound;
    const scene::IMesh* _mesh = nullptr;
    bool _leaf = true;
};

}  // namespace orvex::physics::bvh
