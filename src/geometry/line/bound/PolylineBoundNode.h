#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/object/ObjectBase.h"
#include "math/Fwd.h"
#include "math/algebra/Vector2.h"
#include "math/primitive/AxisAlignedBox.h"

namespace orvex::scene::terrain {
class ITerrain;
}

namespace orvex::geometry::line::bound {

/// For each piece of a line, the stretches (first and last point, inclusive) that are seen, in
/// the order of the line.
using VisibleLines = std::map<std::uint32_t, std::vector<std::pair<std::int32_t, std::int32_t>>>;

/// A tree of boxes over the points of a line, built once, that tells which stretches of it lie in
/// a frustum. Leaves hold a few points each; a query skips every box that is out of view.
/// Built on any thread; read on the frame thread afterwards.
class IPolylineBoundNode : public base::object::IObject {
public:
    using Range = std::pair<std::int32_t, std::int32_t>;

    /// Empties the box and drops the children.
    virtual void reset() = 0;
    /// Makes this node the root over `points`, whose pieces `ranges` gives, first and last point
    /// inclusive. `leafSize` is the most points of a leaf. Throws `std::out_of_range` for a range
    /// that runs past the points.
    virtual void build(const std::vector<math::Vector2d>& points, const std::vector<Range>& ranges,
                       std::int32_t leafSize) = 0;
    /// Appends the stretches whose boxes meet `frustum`.
    virtual void extractVisibleLines(VisibleLines* visible,
                                     const math::Frustumd& frustum) const = 0;

protected:
    virtual std::shared_ptr<IPolylineBoundNode> _createNode() const = 0;
    virtual std::shared_ptr<IPolylineBoundNode> _createNode(const math::Vector3d& min,
                                                            const math::Vector3d& max) const = 0;
};

/// The tree over a flat map. Its boxes reach from height 0 to 1.
class PolylineBoundNode : public base::object::ObjectBase<IPolylineBoundNode> {
public:
    PolylineBoundNode() = default;
    PolylineBoundNode(const math::Vector3d& min, const math::Vector3d& max);
    ~PolylineBoundNode() override;

    void reset() override;
    void build(const std::vector<math::Vector2d>& points, const std::vector<Range>& ranges,
               std::int32_t leafSize) override;
    void extractVisibleLines(VisibleLines* visible, const math::Frustumd& frustum) const override;

    const math::Box3d& getBound() const { return _bound; }
    bool isLeaf() const { return _isLeaf; }
    const std::map<std::uint32_t, Range>& getLines() const { return _lines; }
    const std::vector<std::shared_ptr<PolylineBoundNode>>& getChildren() const { return _children; }

    /// Splits the box in halves along its longer side until no side is longer than `minSize`.
    /// The tree that `build` makes does not use it.
    void _buildPartition(double minSize);

protected:
    std::shared_ptr<IPolylineBoundNode> _createNode() const override;
    std::shared_ptr<IPolylineBoundNode> _createNode(const math::Vector3d& min,
                                                    const math::Vector3d& max) const override;

    /// Lets a subclass change the box before it is tested.
    virtual void _prepareBound() const {}

    mutable math::Box3d _bound;

private:
    void _setLine(const Range& range, std::uint32_t pieceIndex, const math::Vector2d& min,
                  const math::Vector2d& max);
    static void _extendPoint(math::Vector2d* min, math::Vector2d* max, const math::Vector2d& point);
    std::shared_ptr<PolylineBoundNode> _createTyped() const;

    std::vector<std::shared_ptr<PolylineBoundNode>> _children;
    std::map<std::uint32_t, Range> _lines;
    bool _isLeaf = false;
};

/// The tree over a terrain with heights: before each test a box is raised to the terrain's
/// highest point, so that a line on a hill is not missed.
class PolylineBound3dNode final : public PolylineBoundNode {
public:
    /// `terrain` must outlive the tree.
    explicit PolylineBound3dNode(const scene::terrain::ITerrain& terrain) : _terrain(terrain) {}
    PolylineBound3dNode(const math::Vector3d& min, const math::Vector3d& max,
                        const scene::terrain::ITerrain& terrain)
        : PolylineBoundNode(min, max), _terrain(terrain) {}

protected:
    std::shared_ptr<IPolylineBoundNode> _createNode() const override;
    std::shared_ptr<IPolylineBoundNode> _createNode(const math::Vector3d& min,
                                                    const math::Vector3d& max) const override;
    void _prepareBound() const override;

private:
    const scene::terrain::ITerrain& _terrain;
};

}  // namespace orvex::geometry::line::bound
