#pragma once

#include <vector>

#include "math/algebra/Matrix4.h"
#include "physics/bvh/BoundingVolumeHierachyBase.h"

namespace orvex::graphics::renderable {
class IRenderable;
}

namespace orvex::physics::bvh {

/// Finds the component of a GUI item under a touch, for an item that is placed in the world and
/// drawn facing the screen.
///
/// The item's mesh has one chunk for each component, in tree order, and one renderable for each
/// top-level component. The hierarchy nests the chunks by their boxes, so that the innermost
/// component wins.
class BilboardGuiBvhNode : public BoundingVolumeHierachyBase<> {
public:
    BilboardGuiBvhNode(const IPickView& view, std::shared_ptr<IBoundingVolume> bound);

    /// The index of the first chunk of each top-level component, ascending. Set it before `build`.
    void setRootStartIndex(std::vector<int> indices) { _rootStartIndices = std::move(indices); }

    /// Throws `std::out_of_range` for an index beyond the mesh's chunks, and `std::logic_error`
    /// for a top-level component more than 10000 pixels from the item's origin.
    void build() override;

    /// Of several components under the touch, reports the one whose centre is nearest.
    bool intersectRay(Collision* collision, const math::Rayd& ray) override;

protected:
    struct Component {
        std::shared_ptr<IChunk> chunk;
        std::size_t rootIndex;  ///< The renderable that draws its top-level component.
        std::vector<Component> children;
    };

    /// The touch in the item's own pixels.
    virtual math::Vector3d _getRayPosition(const math::Rayd& ray) const;

    /// Fills `collision` with the first innermost component under the touch, from `component`
    /// down, at the item's distance from the ray's origin. Picking reports the nearest instead.
    bool _doIntersectRay(const Component& component, Collision* collision,
                         const math::Vector3d& rayPosition, const math::Rayd& ray) const;

    const std::vector<Component>& _getComponents() const { return _components; }

private:
    /// Compares x and y only, edges included.
    static bool _isContainChunk(const IBoundingVolume& bound, const IChunk& chunk);
    /// Undoes the placement in pixels that the shader gives a top-level component.
    static math::Matrix4d _getRenderableTransform(
        const graphics::renderable::IRenderable& renderable);

    void _doBuild(const IBoundingVolume& bound, std::vector<Component>& children,
                  std::size_t rootIndex, std::size_t& index, std::size_t end) const;
    bool _doIntersectAll(const Component& component, std::vector<Collision>& hits,
                         const math::Vector3d& rayPosition) const;

    const IPickView& _view;
    std::vector<int> _rootStartIndices;
    std::vector<Component> _components;
};

/// The same for an item that is placed in screen pixels.
class GuiBVHNode final : public BilboardGuiBvhNode {
public:
    using BilboardGuiBvhNode::BilboardGuiBvhNode;

private:
    math::Vector3d _getRayPosition(const math::Rayd& ray) const override;
};

}  // namespace orvex::physics::bvh
