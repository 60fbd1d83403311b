#include "physics/bvh/LabelBVHNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <tuple>

#include "geometry/label/ILabel.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/device/IGraphicsDevice.h"
#include "math/intersection/Ray.h"
#include "physics/IPickView.h"
#include "physics/bound/AxisAlignedBoundingBox.h"
#include "physics/bound/LabelBound.h"
#include "physics/chunk/ILabelChunk.h"
#include "physics/pick/Collision.h"
#include "view/Viewport.h"

namespace orvex::physics::bvh {

namespace {

/// Labels this many pixels off the screen still claim their place, so they do not pop in.
constexpr int kScreenMargin = 50;

/// The side of a bucket at display scale 1: a label lies in a few, and each holds a few labels.
constexpr float kBucketSize = 128.0f;

/// Policies come and go with the host's layers; past this many, their names are forgotten.
constexpr std::size_t kMaxKnownNames = 256;

/// The box outside of which a chunk collides with nothing, whichever bound it is tested by.
math::Box2f reachOf(const math::Box2f& drawn, const math::Box2f& claimed) {
    return {math::Vector2f(drawn.min).floor(claimed.min),
            math::Vector2f(drawn.max).ceil(claimed.max)};
}

/// A chunk that asks for its place, read through its own bounds.
struct ChunkClaimant {
    const std::shared_ptr<ILabelChunk>& chunk;
    const geometry::label::ILabel* label = chunk->getLabel();
    const math::Box2f& drawnBox = chunk->getLabelBound().getBound();

    const math::Box2f& drawn() const { return drawnBox; }
    math::Box2f reach() const { return reachOf(drawnBox, chunk->getCompetitionBound().getBound()); }
    bool competes(const ILabelChunk& other) const { return chunk->compete(other); }
    const std::shared_ptr<ILabelChunk>& handle() const { return chunk; }
};

/// A chunk that asks for its place, read through the boxes that describe it. Its own competition
/// sets its box against the other's competition bound.
struct BoxClaimant {
    const BoxClaim& claim;
    const geometry::label::ILabel* label = claim.label;

    const math::Box2f& drawn() const { return claim.drawn; }
    math::Box2f reach() const { return reachOf(claim.drawn, claim.claimed); }
    bool competes(const ILabelChunk& other) const {
        return other.getCompetitionBound().compete(claim.claimed);
    }
    const std::shared_ptr<ILabelChunk>& handle() const { return *claim.chunk; }
};

void reportLabel(Collision& collision, const std::shared_ptr<ILabelChunk>& chunk,
                 const std::string& policyName, const math::Rayd& ray) {
    const geometry::label::ILabel& label = *chunk->getLabel();
    collision.chunk = chunk;
    collision.screenPoint = label.getPixelOffset();
    collision.point = label.getWorldPosition();
    collision.distance = ray.origin.distance(collision.point);
    collision.id = label.getData().id;
    collision.name = label.getData().layerName;
    collision.policyName = label.getPolicy() ? label.getPolicy()->getName() : policyName;
}

}  // namespace

/// The chunks that touch one rectangle of the screen, in order of registration and by bucket.
class LabelBVHNode::Cell {
public:
    Cell(const math::Box2f& box, float bucketSize)
        : _box(box),
          _bucketsPerPixel(1.0f / bucketSize),
          _columns(_countBuckets(box.max.x - box.min.x)),
          _rows(_countBuckets(box.max.y - box.min.y)),
          _lastColumn(static_cast<float>(_columns - 1)),
          _lastRow(static_cast<float>(_rows - 1)),
          _buckets(_columns * _rows) {}

    /// Asked of every cell for every candidate, so the four tests share one branch.
    bool touches(const math::Box2f& box) const {
        return (box.max.x >= _box.min.x) & (box.max.y >= _box.min.y) & (_box.max.x >= box.min.x) &
               (_box.max.y >= box.min.y);
    }

    const math::Box2f& getBox() const { return _box; }

    bool overlapsPickArea(const math::Rayd& ray) const {
        return _box.max.x > ray.screenAreaMin.x && ray.screenAreaMax.x > _box.min.x &&
               _box.max.y > ray.screenAreaMin.y && ray.screenAreaMax.y > _box.min.y;
    }

    /// The buckets that `box` falls into. What lies outside the cell falls into its border
    /// buckets, so no overlap is lost.
    BucketRange rangeOf(const math::Box2f& box) const {
        return {_bucketAt(box.min.x - _box.min.x, _lastColumn),
                _bucketAt(box.min.y - _box.min.y, _lastRow),
                _bucketAt(box.max.x - _box.min.x, _lastColumn),
                _bucketAt(box.max.y - _box.min.y, _lastRow)};
    }

    /// `range` is that of `reach`.
    template <class Claimant>
    bool collides(const Claimant& claimant, const math::Box2f& reach, const BucketRange& range,
                  const std::vector<char>& competes) const {
        // The bucket's own copy of each reach rules most out without a look at the entry.
        const auto collidesWith = [&](const Slot& slot) {
            if (!competes[slot.policy] || !slot.reach.intersect(reach)) {
                return false;
            }
            const Entry& other = _entries[slot.entry];
            return other.chunk && claimant.label != other.chunk->getLabel() &&
                   claimant.competes(*other.chunk);
        };
        for (int row = range.top; row <= range.bottom; ++row) {
            for (int column = range.left; column <= range.right; ++column) {
                if (std::ranges::any_of(_buckets[row * _columns + column], collidesWith)) {
                    return true;
                }
            }
        }
        return false;
    }

    /// `range` is that of `reach`.
    void add(const std::shared_ptr<ILabelChunk>& chunk, const math::Box2f& reach,
             const BucketRange& range, PolicyId policy) {
        if (policy >= _lastOfPolicy.size()) {
            _lastOfPolicy.resize(policy + 1, kNone);
        }
        const auto index = static_cast<std::uint32_t>(_entries.size());
        _entries.push_back({chunk, policy, std::exchange(_lastOfPolicy[policy], index)});
        for (int row = range.top; row <= range.bottom; ++row) {
            for (int column = range.left; column <= range.right; ++column) {
                _buckets[row * _columns + column].push_back({reach, index, policy});
            }
        }
    }

    void removeIfLast(const ILabelChunk* chunk, PolicyId policy) {
        if (policy >= _lastOfPolicy.size() || _lastOfPolicy[policy] == kNone) {
            return;
        }
        Entry& last = _entries[_lastOfPolicy[policy]];
        if (last.chunk.get() == chunk) {
            last.chunk.reset();
            _lastOfPolicy[policy] = last.previousOfPolicy;
        }
    }

    std::shared_ptr<ILabelChunk> pick(const math::Rayd& ray, PolicyId policy) const {
        for (const Entry& entry : _entries) {
            if (entry.policy != policy || !entry.chunk) {
                continue;
            }
            const geometry::label::ILabel* label = entry.chunk->getLabel();
            if (label && label->getClickable() && entry.chunk->pick(ray)) {
                return entry.chunk;
            }
        }
        return nullptr;
    }

    void clear() {
        _entries.clear();
        _lastOfPolicy.clear();
        for (auto& bucket : _buckets) {
            bucket.clear();
        }
    }

private:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    struct Entry {
        std::shared_ptr<ILabelChunk> chunk;  ///< Null once withdrawn.
        PolicyId policy;
        std::uint32_t previousOfPolicy;
    };

    /// What a bucket keeps of an entry, side by side with the others, for the collision test.
    struct Slot {
        math::Box2f reach;
        std::uint32_t entry;
        PolicyId policy;
    };

    int _countBuckets(float length) const {
        return std::max(1, static_cast<int>(std::ceil(length * _bucketsPerPixel)));
    }

    /// `last` is the index of the last bucket on the axis.
    int _bucketAt(float offset, float last) const {
        const float bucket = offset * _bucketsPerPixel;
        return bucket > 0.0f ? static_cast<int>(std::min(bucket, last)) : 0;
    }

    math::Box2f _box;
    float _bucketsPerPixel;
    int _columns;
    int _rows;
    float _lastColumn;
    float _lastRow;
    std::vector<std::vector<Slot>> _buckets;
    std::vector<Entry> _entries;
    std::vector<std::uint32_t> _lastOfPolicy;
};

LabelBVHNode::LabelBVHNode(const IPickView& view, const std::vector<std::string>& policyNames)
    : BoundingVolumeHierachyBase(std::make_shared<bound::AxisAlignedBoundingBox>()),
      _view(view),
      _policyNames(policyNames) {
    _leaf = false;
}

LabelBVHNode::~LabelBVHNode() = default;

void LabelBVHNode::build() {
    const float displayScale = _view.getGraphicsDevice()->getInfo().display.displayScale;
    const auto screen = _view.getViewport().getLocalMarginedViewport(kScreenMargin);
    const math::Vector3d min(screen.x, screen.y, -1.0);
    const math::Vector3d max(screen.x + screen.width, screen.y + screen.height, 1.0);

    // Every label mesh builds the partition when it is made, which can be in mid-frame.
    if (displayScale == _displayScale && min == _bound->getMin() && max == _bound->getMax()) {
        return;
    }
    // The partition of a screen is kept whole or not at all: where memory runs short for it, it
    // holds no cell and marks no screen, so that the next build for the same screen makes it.
    _displayScale = displayScale;
    try {
        _cells.clear();
        _build(screen.x, screen.y, screen.width, screen.height);
        _touched.resize(_cells.size());
        _indexGrid();
    } catch (...) {
        _cells.clear();
        _touched.clear();
        _grid.clear();
        _gridColumns.clear();
        _gridRows.clear();
        _displayScale = std::numeric_limits<float>::quiet_NaN();
        _leaf = false;
        throw;
    }
    _bound->fromExtremes(min, max);
    _leaf = _cells.size() == 1;
}

void LabelBVHNode::_build(float x, float y, float width, float height) {
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    const bool wide = halfWidth > _MinWidth * _displayScale;
    const bool tall = halfHeight > _MinHeight * _displayScale;

    if (wide && (!tall || halfWidth > _MinAspectRatio * halfHeight)) {
        _build(x, y, halfWidth, height);
        _build(x + halfWidth, y, halfWidth, height);
    } else if (tall) {
        _build(x, y, width, halfHeight);
        _build(x, y + halfHeight, width, halfHeight);
    } else {
        _cells.emplace_back(math::Box2f(x, y, x + width, y + height), kBucketSize * _displayScale);
    }
}

bool LabelBVHNode::registChunk(const std::shared_ptr<ILabelChunk>& chunk,
                               const std::vector<std::string>& competitorNames,
                               const std::string& ownName) {
    _resolveCompetitors(competitorNames);
    _competitorVersion = 0;
    return _regist(ChunkClaimant{chunk}, ownName);
}

bool LabelBVHNode::registChunk(const std::shared_ptr<ILabelChunk>& chunk,
                               const CompetitorNames& competitors, const std::string& ownName) {
    if (competitors.getVersion() != _competitorVersion) {
        _resolveCompetitors(competitors.getNames());
        _competitorVersion = competitors.getVersion();
    }
    return _regist(ChunkClaimant{chunk}, ownName);
}

bool LabelBVHNode::registChunk(const BoxClaim& claim, const CompetitorNames& competitors,
                               const std::string& ownName) {
    if (competitors.getVersion() != _competitorVersion) {
        _resolveCompetitors(competitors.getNames());
        _competitorVersion = competitors.getVersion();
    }
    return _regist(BoxClaimant{claim}, ownName);
}

/// Each bucket range is worked out once, for the test and for the registration.
template <class Claimant>
bool LabelBVHNode::_regist(const Claimant& claimant, const std::string& ownName) {
    const math::Box2f& drawn = claimant.drawn();
    const math::Box2f reach = claimant.reach();
    // A chunk touches each cell once at most, and `_touched` has room for all of them.
    std::size_t touched = 0;
    const bool free = _forEachCellNear(drawn, [&](Cell& cell) {
        if (!cell.touches(drawn)) {
            return true;
        }
        const BucketRange range = cell.rangeOf(reach);
        if (cell.collides(claimant, reach, range, _competes)) {
            return false;
        }
        _touched[touched++] = {&cell, range};
        return true;
    });
    if (!free || touched == 0) {
        return false;
    }

    const PolicyId own = _internPolicy(ownName);
    for (const auto& [cell, range] : std::span(_touched).first(touched)) {
        cell->add(claimant.handle(), reach, range, own);
    }
    return true;
}

/// Calls `visit` with every cell that `box` may touch, until it answers false, and tells whether
/// it never did. Without a grid, that is every cell.
template <class Visit>
bool LabelBVHNode::_forEachCellNear(const math::Box2f& box, Visit visit) {
    if (_grid.empty()) {
        return std::ranges::all_of(_cells, visit);
    }
    const auto touches = [](const Band& band, float min, float max) {
        return (band.max >= min) & (max >= band.min);
    };
    const auto columns = static_cast<std::ptrdiff_t>(_gridColumns.size());
    for (std::ptrdiff_t row = 0; row < std::ssize(_gridRows); ++row) {
        if (!touches(_gridRows[row], box.min.y, box.max.y)) {
            continue;
        }
        for (std::ptrdiff_t column = 0; column < columns; ++column) {
            if (touches(_gridColumns[column], box.min.x, box.max.x) &&
                !visit(*_grid[row * columns + column])) {
                return false;
            }
        }
    }
    return true;
}

/// The halving gives a grid; each column and row reaches over all of its cells, so that a box
/// that touches a cell touches the cell's column and row.
void LabelBVHNode::_indexGrid() {
    _grid.clear();
    _gridColumns.clear();
    _gridRows.clear();
    std::vector<float> lefts;
    std::vector<float> tops;
    for (const Cell& cell : _cells) {
        lefts.push_back(cell.getBox().min.x);
        tops.push_back(cell.getBox().min.y);
    }
    for (auto* edges : {&lefts, &tops}) {
        std::ranges::sort(*edges);
        edges->erase(std::ranges::unique(*edges).begin(), edges->end());
    }
    if (lefts.size() * tops.size() != _cells.size()) {
        return;
    }

    constexpr Band kNoBand{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    std::vector<Cell*> grid(_cells.size(), nullptr);
    _gridColumns.assign(lefts.size(), kNoBand);
    _gridRows.assign(tops.size(), kNoBand);
    const auto indexOf = [](const std::vector<float>& edges, float edge) {
        return static_cast<std::size_t>(std::ranges::lower_bound(edges, edge) - edges.begin());
    };
    for (Cell& cell : _cells) {
        const math::Box2f& box = cell.getBox();
        const std::size_t column = indexOf(lefts, box.min.x);
        const std::size_t row = indexOf(tops, box.min.y);
        Cell*& slot = grid[row * lefts.size() + column];
        if (slot) {
            _gridColumns.clear();
            _gridRows.clear();
            return;
        }
        slot = &cell;
        for (auto [band, min, max] : {std::tuple(&_gridColumns[column], box.min.x, box.max.x),
                                      std::tuple(&_gridRows[row], box.min.y, box.max.y)}) {
            band->min = std::min(band->min, min);
            band->max = std::max(band->max, max);
        }
    }
    _grid = std::move(grid);
}

void LabelBVHNode::removeLastRegisteredChunk(const std::shared_ptr<ILabelChunk>& chunk,
                                             const std::string& name) {
    const PolicyId policy = _findPolicy(name);
    for (Cell& cell : _cells) {
        cell.removeIfLast(chunk.get(), policy);
    }
}

void LabelBVHNode::reset() {
    for (Cell& cell : _cells) {
        cell.clear();
    }
    if (_knownNames.size() > kMaxKnownNames) {
        _knownNames.clear();
        _competitorNames.clear();
        _competitorsResolved = true;
        _competitorVersion = 0;
        _competes.clear();
    }
}

bool LabelBVHNode::intersectRay(Collision* collision, const math::Rayd& ray) {
    for (const Cell& cell : _cells) {
        if (!cell.overlapsPickArea(ray)) {
            continue;
        }
        for (const std::string& name : _policyNames) {
            if (const auto chunk = cell.pick(ray, _findPolicy(name))) {
                reportLabel(*collision, chunk, name, ray);
                return true;
            }
        }
    }
    return false;
}

std::size_t LabelBVHNode::getCellCount() const {
    return _cells.size();
}

/// An unknown name gives the id that the next new one will get, under which nothing is registered.
LabelBVHNode::PolicyId LabelBVHNode::_findPolicy(const std::string& name) const {
    return static_cast<PolicyId>(std::ranges::find(_knownNames, name) - _knownNames.begin());
}

LabelBVHNode::PolicyId LabelBVHNode::_internPolicy(const std::string& name) {
    const PolicyId policy = _findPolicy(name);
    if (policy == _knownNames.size()) {
        // Both lists grow, or neither: a name without its flag would be looked up past the flags.
        _competes.reserve(_knownNames.size() + 1);
        _knownNames.push_back(name);
        _competes.push_back(false);
    }
    return policy;
}

void LabelBVHNode::_resolveCompetitors(const std::vector<std::string>& names) {
    if (_competitorsResolved && names == _competitorNames) {
        return;
    }
    // The names are kept as resolved only once they are: a resolution cut short by memory is made
    // again by the next call, whatever list that brings.
    std::vector<std::string> resolving = names;
    _competitorsResolved = false;
    std::ranges::fill(_competes, false);
    for (const std::string& name : names) {
        const PolicyId policy = _internPolicy(name);
        _competes[policy] = true;
    }
    _competitorNames.swap(resolving);
    _competitorsResolved = true;
}

}  // namespace orvex::physics::bvh
