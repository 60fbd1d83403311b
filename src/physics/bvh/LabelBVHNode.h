#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "physics/bvh/BoundingVolumeHierachyBase.h"
#include "physics/bvh/ILabelBVHNode.h"

namespace orvex::physics::bvh {

/// The screen as label placement sees it (see `ILabelBVHNode`).
///
/// The screen is halved into cells of at most 1024 x 512 pixels at display scale 1; only chunks
/// that share a cell compete. Inside a cell, a grid of small buckets keeps each test local.
/// Owned by the label manager. Frame thread only.
class LabelBVHNode final : public BoundingVolumeHierachyBase<ILabelBVHNode> {
public:
    /// `policyNames` are the policies whose labels can be picked, in order of precedence. The
    /// list is read at each pick, and must outlive this object.
    LabelBVHNode(const IPickView& view, const std::vector<std::string>& policyNames);
    ~LabelBVHNode() override;

    /// Divides the viewport, with a margin around it, into cells. If the viewport has changed,
    /// what was registered is withdrawn.
    void build() override;

    bool registChunk(const std::shared_ptr<ILabelChunk>& chunk,
                     const std::vector<std::string>& competitorNames,
                     const std::string& ownName) override;
    bool registChunk(const std::shared_ptr<ILabelChunk>& chunk, const CompetitorNames& competitors,
                     const std::string& ownName) override;
    bool registChunk(const BoxClaim& claim, const CompetitorNames& competitors,
                     const std::string& ownName) override;
    void removeLastRegisteredChunk(const std::shared_ptr<ILabelChunk>& chunk,
                                   const std::string& name) override;
    void reset() override;

    /// Reports the first clickable label that meets the ray's pick rectangle.
    bool intersectRay(Collision* collision, const math::Rayd& ray) override;

    std::size_t getCellCount() const;

private:
    class Cell;

    /// A cell is halved while a half would still be larger than this, at display scale 1.
    static constexpr float _MinWidth = 512.0f;
    static constexpr float _MinHeight = 256.0f;
    static constexpr float _MinAspectRatio = 2.0f;

    /// Policies are known by their position in `_knownNames`.
    using PolicyId = std::uint32_t;

    /// The buckets of a cell from `left` to `right` and `top` to `bottom`, all included.
    struct BucketRange {
        int left, top, right, bottom;
    };

    /// Where a column or a row of cells lies, on its axis.
    struct Band {
        float min, max;
    };

    struct Touched {
        Cell* cell;
        BucketRange range;
    };

    void _build(float x, float y, float width, float height);
    void _indexGrid();
    template <class Visit>
    bool _forEachCellNear(const math::Box2f& box, Visit visit);
    PolicyId _findPolicy(const std::string& name) const;
    PolicyId _internPolicy(const std::string& name);
    void _resolveCompetitors(const std::vector<std::string>& names);
    template <class Claimant>
    bool _regist(const Claimant& claimant, const std::string& ownName);

    const IPickView& _view;
    const std::vector<std::string>& _policyNames;
    float _displayScale = 0.0f;
    std::vector<Cell> _cells;
    std::vector<Band> _gridColumns;  // Empty where the cells form no grid.
    std::vector<Band> _gridRows;
    std::vector<Cell*> _grid;       // Row by row.
    std::vector<Touched> _touched;  // By the chunk that is being registered, one per cell.

    std::vector<std::string> _knownNames;
    std::vector<std::string> _competitorNames;  // As last resolved into `_competes`.
    bool _competitorsResolved = true;           // False while a resolution is cut short.
    std::uint64_t _competitorVersion = 0;       // Of the list resolved last, if it had one.
    std::vector<char> _competes;                // By policy id.
};

}  // namespace orvex::physics::bvh
