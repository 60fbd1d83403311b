#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/PendingBuilds.h"
#include "app/api/label/IInternalGroup.h"
#include "app/api/label/ILodLabelGroup.h"
#include "app/api/label/LabelData.h"
#include "base/concurrency/Spinlock.h"
#include "geometry/label/ILabelLayer.h"
#include "math/algebra/Vector3.h"
#include "scene/TileKey.h"

namespace orvex::geometry::label {
class ILabelManager;
}

namespace orvex::app::api::label {

namespace animation {
class MotionTicker;
}

class LabelRetirement;
class PointLabel;

/// The labels of a level-of-detail layer in each tile of each level, as the frame reads them. A
/// copy shares every tile with its source until one of them changes it, so that a request copies
/// only what it touches. Tiles of a level are spread over shards by their key.
class LodCells {
public:
    static constexpr std::int32_t kLowestLevel = 0;
    static constexpr std::int32_t kHighestLevel = 17;

    using List = std::vector<std::shared_ptr<PointLabel>>;
    using Shard = std::unordered_map<scene::TileKey, std::shared_ptr<List>>;

    /// Empty when the tile holds nothing.
    const List* find(const scene::TileKey& key) const;
    /// Makes the tile's list, and its shard, this copy's own first.
    List& edit(const scene::TileKey& key);
    /// Drops the tile, whose list must be empty.
    void erase(const scene::TileKey& key);
    bool emptyLevel(std::int32_t level) const;
    /// Every tile of the level, in no order; their lists made this copy's own.
    template <class F>
    void forEachTile(std::int32_t level, F&& visit);

private:
    static constexpr std::size_t kShards = 64;
    static constexpr std::size_t kLevels = kHighestLevel - kLowestLevel + 1;

    static std::size_t _shardOf(const scene::TileKey& key);
    Shard& _editShard(const scene::TileKey& key);

    std::array<std::array<std::shared_ptr<Shard>, kShards>, kLevels> _levels{};
};

/// A label layer of the host with more labels than fit: for each level from 0 to 17 it keeps the
/// labels of each tile, thinned at the coarser levels, and hands placement only those of the
/// tiles in view. The thinning is worked out on the processing thread on a copy of the cells, which
/// replaces them when done. The label manager owns it. Frame thread, but for the builds.
class LodLabelGroup final : public ApiObjectBase<ILodLabelGroup>,
                            public geometry::label::ILabelLayer,
                            public IInternalGroup {
public:
    LodLabelGroup(IAppEngine* engine, view::IRenderView* renderView, LodLabelGroupData data,
                  std::shared_ptr<LabelRetirement> retirement,
                  std::shared_ptr<animation::MotionTicker> ticker = nullptr);
    ~LodLabelGroup() override;

    std::shared_ptr<ILodPointLabel> addLabel(const PointLabelData& data,
                                             Completion completion) override;
    std::vector<std::shared_ptr<ILodPointLabel>> addLabels(std::vector<PointLabelData> datas,
                                                           Completion completion) override;
    std::shared_ptr<ILodPointLabel> getLabel(const std::string& id) override;
    void removeLabel(const std::string& id, Completion completion) override;
    void removeLabels(const std::vector<std::string>& ids, Completion completion) override;
    void clearAllLabels() override;
    void clearAllExitTransitionLabels() override;
    void showAllLabels() override;
    void hideAllLabels() override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setZOrder(std::int32_t zOrder) override;
    std::int32_t getZOrder() const override { return _data.group.zOrder; }
    void setClickable(bool clickable) override;

    void extractVisibleLables(const geometry::label::PolicyTable& policies) override;
    void updateTerrainHeight(const scene::TileKey& /*key*/) override {}

    geometry::label::policy::ILabelPolicy* getInternalPolicy() override { return _policy.get(); }
    std::int32_t getCurrentLevel() const override;
    void retire(std::shared_ptr<geometry::label::ILabel> label) override;
    const std::shared_ptr<animation::MotionTicker>& getMotionTicker() const override {
        return _ticker;
    }

    std::uint32_t getTileLimit() const { return _tileLimit; }
    std::uint32_t getPromotionLimit() const { return _promotionLimit; }
    /// The labels of a tile as the frame sees them now; empty for none.
    std::vector<std::string> getTileLabelIds(const scene::TileKey& key) const;

private:
    /// A label and its place as they were when it was added or removed.
    struct Entry {
        std::shared_ptr<PointLabel> label;
        math::Vector3d position;
    };
    using Entries = std::vector<Entry>;

    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doRelease() override;

    std::shared_ptr<PointLabel> _makeLabel(const PointLabelData& data);
    /// Null when the layer lacks the id.
    std::shared_ptr<PointLabel> _takeLabel(const std::string& id);
    void _startInsertion(Entries entries, bool fullBuild, Completion completion);
    void _startRemoval(Entries entries, Completion completion);

    // On the processing thread, one request after another.
    std::shared_ptr<LodCells> _copyCells() const;
    void _publish(std::shared_ptr<LodCells> cells);
    scene::TileKey _homeTile(const math::Vector3d& position) const;
    void _insert(LodCells& cells, const Entries& entries);
    void _build(LodCells& cells, const Entries& entries);
    void _remove(LodCells& cells, const Entries& entries);

    void _needDrawing() const;

    std::map<std::string, std::shared_ptr<PointLabel>> _labels;
    std::shared_ptr<PointLabel> _nullLabel;
    std::shared_ptr<geometry::label::policy::ILabelPolicy> _policy;
    std::shared_ptr<geometry::label::ILabelManager> _labelManager;
    LodLabelGroupData _data;
    PendingBuilds _requests;
    /// Of the removals under way, which a clearing releases.
    std::map<std::uint32_t, Entries> _removing;
    std::uint32_t _nextRemoval = 0;
    /// The level-17 tile of each label in the cells, as it was found when the label went in. Read
    /// and written by the requests only.
    std::unordered_map<const PointLabel*, scene::TileKey> _homes;
    mutable base::concurrency::Spinlock _cellsLock{200};
    std::shared_ptr<const LodCells> _cells;
    std::shared_ptr<LabelRetirement> _retirement;
    std::shared_ptr<animation::MotionTicker> _ticker;
    std::uint32_t _tileLimit;
    std::uint32_t _promotionLimit;
};

}  // namespace orvex::app::api::label
