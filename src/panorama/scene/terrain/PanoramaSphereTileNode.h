#pragma once

#include <array>
#include <memory>
#include <string>

#include "scene/terrain/TileNodeBase.h"

namespace orvex::scene::terrain {

class PanoramaSphereTileSystem;

/// A tile of the panorama sphere. The tile system keeps every node of the current panorama, and a
/// node that merges keeps its children, so that the next split reuses them. Frame thread only.
class PanoramaSphereTileNode final : public TileNodeBase,
                                     public std::enable_shared_from_this<PanoramaSphereTileNode> {
public:
    static constexpr int kChildren = 4;

    PanoramaSphereTileNode(std::shared_ptr<physics::IBoundingVolume> bound,
                           PanoramaSphereTileSystem* tileSystem);

    /// Keeps the in-frustum flag of a reused node, which the base clears.
    void initialize(const math::Vector3d& position, const math::Vector3d& size,
                    const std::string& panoId, int level, int row, int column, int childIndex);
    using TileNodeBase::initialize;

    void update(const std::shared_ptr<ITileTraverser>& traverser) override;
    void release() override;
    int getChildrenCount() const override { return kChildren; }
    std::shared_ptr<ITileNode> getChildren(int index) const override;
    std::shared_ptr<ITileNode> getParent() const override { return _parent.lock(); }

    /// A volume of its own for tiles of levels 1 and 2; the shared whole-sphere volume otherwise.
    void setBound(std::shared_ptr<physics::bound::IBoundingVolume> bound);
    const std::string& getPanoramaId() const { return _panoId; }

    /// Moves this node and those below it to `position`, with their bounds.
    void correctPosition(const math::Vector3d& position);

    /// Unhooks a registered node from its old parent, before it is placed again.
    void resetForRegistered();

    void setParent(const std::shared_ptr<PanoramaSphereTileNode>& parent) { _parent = parent; }
    void clearChild(int index) { _children[static_cast<std::size_t>(index)].reset(); }

private:
    void _removeChildren();
    void _makeChildren();

    std::string _panoId = "0";
    std::array<std::shared_ptr<PanoramaSphereTileNode>, kChildren> _children;
    std::weak_ptr<PanoramaSphereTileNode> _parent;
    PanoramaSphereTileSystem* _tileSystem;
};

}  // namespace orvex::scene::terrain
