/*
 * Sorts point labels into map tiles on several levels, where each coarser level holds a ranked
 * selection, so that a frame offers only the labels listed for its visible tiles. Adds and
 * removals run as requests: the work edits a copy of the cells and swaps it in under _cellsLock,
 * and the completion that follows enables or releases the labels. Readers take the current cells
 * under the lock and read them without it, which holds because shared shards and lists are cloned
 * before an edit. A label taken out by a removal is released only after cells without it have been
 * published, or by a clearing.
 */
#include "app/api/label/LodLabelGroup.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "app/api/label/LabelRetirement.h"
#include "app/api/label/PointLabel.h"
#include "app/api/label/animation/MotionTicker.h"
#include "common/Log.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileNode.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/ITileTraverser.h"
#include "view/IRenderView.h"

namespace orvex::app::api::label {

namespace {

constexpr std::string_view kAddLabel = "add lod label";
constexpr std::string_view kAddLabels = "add lod labels";
constexpr std::string_view kRemoveLabel = "remove lod label";
constexpr std::string_view kRemoveLabels = "remove lod labels";

/// Tiles of this many pixels or more hold four times the labels.
constexpr double kLargeTilePixels = 768.0;
constexpr std::uint32_t kLargeTileFactor = 4;

// A parent covers two rows and two columns of the level below: level 16, row 5, column 8 has its
// parent at level 15, row 2, column 4.
scene::TileKey ParentOf(const scene::TileKey& key) {
    return {key.level - 1, key.row / 2, key.column / 2};
}

// A higher score comes first. Equal scores rank neither way, so the stable sorts and upper_bound
// keep the earlier label ahead.
bool RanksBefore(const std::shared_ptr<PointLabel>& a, const std::shared_ptr<PointLabel>& b) {
    return a->getScore() > b->getScore();
}

/// Keeps the list in rank order, and no longer than `limit`.
void InsertRanked(LodCells::List& list, const std::shared_ptr<PointLabel>& label,
                  std::uint32_t limit) {
    // The list must already be in rank order. With a limit of 3 and the scores 9, 7, 7, a new 7
    // would go to the end of a full list and is dropped, while a new 8 gives 9, 8, 7, 7, which is
    // cut to 9, 8, 7.
    const auto at = std::upper_bound(list.begin(), list.end(), label, RanksBefore);
    if (list.size() >= limit && at == list.end()) {
        return;
    }
    list.insert(at, label);
    if (list.size() > limit) {
        list.resize(limit);
    }
}

}  // namespace

// Cells.

std::size_t LodCells::_shardOf(const scene::TileKey& key) {
    // Splitting a level into shards keeps an edit cheap: only the shard of the edited tile is
    // cloned, not the whole level.
    return std::hash<scene::TileKey>{}(key) % kShards;
}

// Accepts any level: the range check comes before the level is used as an array index, and a tile
// outside the range or without labels gives null. The other members that index by level have no
// such check, so their callers must stay within the range.
const LodCells::List* LodCells::find(const scene::TileKey& key) const {
    if (key.level < kLowestLevel || key.level > kHighestLevel) {
        return nullptr;
    }
    const auto& shard = _levels[static_cast<std::size_t>(key.level - kLowestLevel)][_shardOf(key)];
    if (!shard) {
        return nullptr;
    }
    const auto found = shard->find(key);
    return found != shard->end() ? found->second.get() : nullptr;
}

// Gives a shard that belongs to these cells alone. Cloning it copies the map of list pointers but
// not the lists, which stay shared until edit or forEachTile clones them.
LodCells::Shard& LodCells::_editShard(const scene::TileKey& key) {
    auto& shard = _levels[static_cast<std::size_t>(key.level - kLowestLevel)][_shardOf(key)];
    // Only copies of cells hold shards, and only the builds copy cells: a count of one is ours.
    if (!shard) {
        shard = std::make_shared<Shard>();
    } else if (shard.use_count() > 1) {
        shard = std::make_shared<Shard>(*shard);
    }
    return *shard;
}

LodCells::List& LodCells::edit(const scene::TileKey& key) {
    // The shard has to be made ours first. While it is still shared, a list in it can have a count
    // of one and yet be visible to a reader; cloning the shard raises that count, and the check
    // below then sees it.
    auto& list = _editShard(key)[key];
    if (!list) {
        list = std::make_shared<List>();
    } else if (list.use_count() > 1) {
        list = std::make_shared<List>(*list);
    }
    return *list;
}

// Drops the whole entry of the tile, so that the tile no longer counts in emptyLevel.
void LodCells::erase(const scene::TileKey& key) {
    _editShard(key).erase(key);
}

bool LodCells::emptyLevel(std::int32_t level) const {
    // A shard stays allocated after its last tile has been erased, so both a missing and an empty
    // one count as empty.
    return std::ranges::all_of(_levels[static_cast<std::size_t>(level - kLowestLevel)],
                               [](const auto& shard) { return !shard || shard->empty(); });
}

template <class F>
void LodCells::forEachTile(std::int32_t level, F&& visit) {
    // Visits each tile of the level with a list it may change in place. The order follows the
    // shards and their maps, so a visitor must not rely on it.
    for (auto& shard : _levels[static_cast<std::size_t>(level - kLowestLevel)]) {
        if (!shard || shard->empty()) {
            continue;
        }
        // As in edit, the shard is cloned before the counts of its lists are looked at.
        if (shard.use_count() > 1) {
            shard = std::make_shared<Shard>(*shard);
        }
        for (auto& [key, list] : *shard) {
            if (list.use_count() > 1) {
                list = std::make_shared<List>(*list);
            }
            // The visitor must not add or erase tiles of this same level, as that would change the
            // map being walked. _build edits only the level above, which has its own shards.
            visit(key, *list);
        }
    }
}

// The group.

LodLabelGroup::LodLabelGroup(IAppEngine* engine, view::IRenderView* renderView,
                             LodLabelGroupData data, std::shared_ptr<LabelRetirement> retirement,
                             std::shared_ptr<animation::MotionTicker> ticker)
    : ApiObjectBase(engine, renderView, data.group.id),
      _data(std::move(data)),
      _retirement(std::move(retirement)),
      _ticker(std::move(ticker)),
      _tileLimit(_data.labelLimitPerTile),
      _promotionLimit(1) {
    // The view may be null; the limits then follow from the data alone.
    const auto& terrain = renderView ? renderView->getSceneManager()->getTerrain() : nullptr;
    if (terrain && terrain->getOption().visible_tile_resolution >= kLargeTilePixels) {
        _tileLimit *= kLargeTileFactor;
    }
    // One child tile may send up half of what its parent can keep, but at least one label. A limit
    // of 10 per tile gives 10 and 5, on large tiles 40 and 20; a limit of 1 on small tiles gives 1
    // and 1.
    _promotionLimit = std::max<std::uint32_t>(_tileLimit / 2, 1);
}

LodLabelGroup::~LodLabelGroup() = default;

void LodLabelGroup::_doInitialize() {
    _policy = geometry::factory::LabelFactory::CreatePolicy(_renderView, _data.group.toGeometry());
    _policy->setVisible(true);
    InternalPointLabelData none;
    none.transform.type = TransformData::Plain;
    none.groupId = _data.group.id;
    // It takes every call, and reaches nothing: it is never built or placed.
    _nullLabel = std::make_shared<PointLabel>(nullptr, nullptr, nullptr, std::move(none));
    // The processing thread reads _cells too, so even the first assignment takes the lock.
    const std::lock_guard guard(_cellsLock);
    _cells = std::make_shared<LodCells>();
}

void LodLabelGroup::_doEnable() {
    _labelManager = _renderView->getGeometryManager()->getLabelManager();
    if (_labelManager && _policy) {
        _labelManager->addPolicy(_policy);
    }
}

void LodLabelGroup::_doDisable() {
    if (_labelManager) {
        _labelManager->removePolicy(getId());
    }
    _labelManager.reset();
}

void LodLabelGroup::_doRelease() {
    // Comes before the policy is dropped, as it also ends the requests that still use this group.
    clearAllLabels();
    _policy.reset();
}

void LodLabelGroup::_needDrawing() const {
    if (_engine) {
        _engine->needDrawing();
    }
}

// The caller must have checked that the id is free: emplace does not replace an entry, so the new
// label would be returned without being registered.
std::shared_ptr<PointLabel> LodLabelGroup::_makeLabel(const PointLabelData& data) {
    auto label = std::make_shared<PointLabel>(_engine, _renderView, this,
                                              InternalPointLabelData(data, _data.group.id));
    _labels.emplace(data.id, label);
    return label;
}

std::shared_ptr<ILodPointLabel> LodLabelGroup::addLabel(const PointLabelData& data,
                                                        Completion completion) {
    // Looked up before anything else, so an id in use gives its label and starts no request; the
    // completion is not called then.
    if (const auto held = _labels.find(data.id); held != _labels.end()) {
        return held->second;
    }
    if (!isInitialize()) {
        return _nullLabel;
    }
    auto label = _makeLabel(data);
    // The position is read here and travels with the entry, so the work picks the home tile from
    // the place the label had when it was added.
    _startInsertion({{label, label->getPosition()}}, false, std::move(completion));
    return label;
}

std::vector<std::shared_ptr<ILodPointLabel>> LodLabelGroup::addLabels(
    std::vector<PointLabelData> datas, Completion completion) {
    std::vector<std::shared_ptr<ILodPointLabel>> result;
    if (!isInitialize()) {
        return result;
    }
    result.reserve(datas.size());
    Entries added;
    added.reserve(datas.size());
    for (const PointLabelData& data : datas) {
        // Labels made earlier in this loop are registered already, so an id that occurs twice in
        // the batch gives the same handle twice. Every entry yields one handle, and the result is
        // as long as the input.
        if (const auto held = _labels.find(data.id); held != _labels.end()) {
            result.push_back(held->second);
            continue;
        }
        auto label = _makeLabel(data);
        result.push_back(label);
        added.push_back({label, label->getPosition()});
    }
    // Started even when no label is new, so the completion still gets its turn.
    _startInsertion(std::move(added), true, std::move(completion));
    return result;
}

std::shared_ptr<ILodPointLabel> LodLabelGroup::getLabel(const std::string& id) {
    const auto found = _labels.find(id);
    return found != _labels.end() ? found->second : _nullLabel;
}

// Takes the label away from the host's view but does not release it, because the published cells
// still list it until the removal has run. The id is free at once: a new label under it is another
// object, and the homes are kept by object, so the two do not mix.
std::shared_ptr<PointLabel> LodLabelGroup::_takeLabel(const std::string& id) {
    const auto found = _labels.find(id);
    if (found == _labels.end()) {
        return nullptr;
    }
    auto label = found->second;
    _labels.erase(found);
    label->hide();
    label->disable();
    return label;
}

void LodLabelGroup::removeLabel(const std::string& id, Completion completion) {
    removeLabels({id}, std::move(completion));
}

void LodLabelGroup::removeLabels(const std::vector<std::string>& ids, Completion completion) {
    Entries removed;
    for (const std::string& id : ids) {
        if (auto label = _takeLabel(id)) {
            // Read before the label is moved into the entry. _remove does not use it but looks up
            // the recorded home, so a label that has moved since is still found.
            const math::Vector3d position = label->getPosition();
            removed.push_back({std::move(label), position});
        }
    }
    // With no known id there is nothing to take out; no request is started and the completion is
    // not called.
    if (!removed.empty()) {
        _startRemoval(std::move(removed), std::move(completion));
    }
}

void LodLabelGroup::_startInsertion(Entries entries, bool fullBuild, Completion completion) {
    // Shared by the work and the completion, which keeps the labels alive until both are done.
    const auto batch = std::make_shared<const Entries>(std::move(entries));
    // Set by the work once the batch is in the cells, which the completion reads after it.
    const auto inserted = std::make_shared<bool>(false);
    auto work = [this, batch, fullBuild, inserted] {
        // Only the labels that could be made go into the cells. Where memory runs short for the
        // cells, the copy is dropped and none of the batch is kept, so that the host, told that
        // none was built, can add them again.
        try {
            Entries made;
            made.reserve(batch->size());
            for (const Entry& entry : *batch) {
                entry.label->initialize();
                if (entry.label->isInitialize()) {
                    made.push_back(entry);
                }
            }
            // Copying is cheap at this point: it shares the shards, and only what the batch
            // touches is cloned.
            auto cells = _copyCells();
            // _build appends to the coarser levels and works them out from whole lists, so it
            // needs cells that are still empty. On filled cells it would list labels twice; a
            // later batch is therefore inserted label by label.
            if (fullBuild && cells->emptyLevel(LodCells::kHighestLevel)) {
                _build(*cells, made);
            } else {
                _insert(*cells, made);
            }
            _publish(std::move(cells));
            *inserted = true;
        } catch (const std::bad_alloc&) {
            // The insertion may have recorded homes before it failed. They describe the dropped
            // copy, so they go as well.
            for (const Entry& entry : *batch) {
                _homes.erase(entry.label.get());
            }
            common::log2Error(common::kCoreTag,
                              "%zu LOD labels of %s could not be placed: memory is too short",
                              batch->size(), _data.group.id.c_str());
        }
    };
    // Those of the batch that memory is too short to enable; its room is made here, so that the
    // completion allocates nothing to keep them.
    const auto unenabled = std::make_shared<Entries>();
    unenabled->reserve(batch->size());
    // Settles each label of the batch: enabled when it was built and placed, otherwise released
    // and forgotten.
    auto done = [this, batch, inserted, unenabled, completion = std::move(completion)] {
        for (const Entry& entry : *batch) {
            const auto held = _labels.find(entry.label->getId());
            // While the work ran, the id may have been removed or given to a new label. Comparing
            // the pointer keeps this loop from erasing or enabling a label that is not part of the
            // batch.
            const bool ours = held != _labels.end() && held->second == entry.label;
            if (ours && *inserted && entry.label->isInitialize()) {
                try {
                    entry.label->enable();
                    continue;
                } catch (const std::bad_alloc&) {
                    // As a label that could not be built: released, which takes back what the
                    // enabling did, and forgotten, so that the host hears that it was not built
                    // and adding it again makes it again. It is in the cells already, and a
                    // removal of its own takes it out of them below.
                    common::log2Error(common::kCoreTag, "fail to enable %s: memory is too short",
                                      entry.label->getId().c_str());
                    _labels.erase(held);
                    entry.label->release();
                    unenabled->push_back(entry);
                    continue;
                }
            }
            if (ours) {
                _labels.erase(held);
            }
            entry.label->release();
        }
        // Counted before the move, since the message in the handler needs the number after the
        // list has been given away.
        if (const std::size_t count = unenabled->size(); count > 0) {
            try {
                _startRemoval(std::move(*unenabled), {});
            } catch (const std::bad_alloc&) {
                // Released, they draw nothing; they leave the cells with the next clearing.
                common::log2Error(common::kCoreTag,
                                  "%zu LOD labels of %s stay in its cells until it is cleared: "
                                  "memory is too short",
                                  count, _data.group.id.c_str());
            }
        }
        // Comes last, so the host finds the labels of the batch already enabled or let go.
        if (completion) {
            completion();
        }
    };
    _requests.start(*_engine, std::move(work), std::move(done),
                    batch->size() == 1 && !fullBuild ? kAddLabel : kAddLabels);
}

// Keeps the labels in _removing under a number of their own until they have left the cells. They
// are no longer in _labels, so this record is how clearAllLabels still finds them.
void LodLabelGroup::_startRemoval(Entries entries, Completion completion) {
    const std::uint32_t removal = ++_nextRemoval;
    const auto batch = std::make_shared<const Entries>(entries);
    // Read before entries is moved from.
    const bool single = entries.size() == 1;
    _removing.emplace(removal, std::move(entries));
    // Set by the work once the batch is out of the cells, which the completion reads after it.
    const auto taken = std::make_shared<bool>(false);
    auto work = [this, batch, taken] {
        // Where memory runs short for the copy of the cells, they are left as they were and the
        // labels keep their homes, so that the removal asked again takes them out.
        try {
            auto cells = _copyCells();
            _remove(*cells, *batch);
            _publish(std::move(cells));
        } catch (const std::bad_alloc&) {
            common::log2Error(common::kCoreTag,
                              "%zu LOD labels of %s could not be taken out: memory is too short",
                              batch->size(), _data.group.id.c_str());
            return;
        }
        // The homes go only after the new cells are published. A failed attempt keeps them, and
        // the next one needs them to find the tiles.
        for (const Entry& entry : *batch) {
            _homes.erase(entry.label.get());
        }
        *taken = true;
    };
    auto done = [this, removal, taken, completion = std::move(completion)] {
        const auto found = _removing.find(removal);
        if (found != _removing.end() && !*taken) {
            // Asked again; hidden meanwhile. Where even that runs short, the labels stay among
            // the removals, which the next clearing releases.
            try {
                // The new request is started before the old record is erased, so if starting it
                // throws, the labels are still on record. The completion goes along and runs when
                // the repeated removal ends.
                _startRemoval(found->second, completion);
                _removing.erase(found);
                return;
            } catch (const std::bad_alloc&) {
                common::log2Error(common::kCoreTag,
                                  "LOD labels of %s are left for the next clearing: memory is "
                                  "too short",
                                  _data.group.id.c_str());
            }
        } else if (found != _removing.end()) {
            // Moved out and erased first, so the record is gone before the labels are released.
            const Entries removed = std::move(found->second);
            _removing.erase(found);
            for (const Entry& entry : removed) {
                entry.label->release();
            }
        }
        if (completion) {
            completion();
        }
    };
    _requests.start(*_engine, std::move(work), std::move(done),
                    single ? kRemoveLabel : kRemoveLabels);
}

void LodLabelGroup::clearAllLabels() {
    // Waits for a request that is running, so the cells and the homes are ours below.
    _requests.cancelAll();
    // These labels were hidden and disabled when they were taken, so only the release is left.
    for (const auto& [removal, entries] : std::exchange(_removing, {})) {
        for (const Entry& entry : entries) {
            entry.label->release();
        }
    }
    for (const auto& [id, label] : std::exchange(_labels, {})) {
        label->hide();
        label->release();
    }
    // The homes are kept by raw pointer. A stale entry could match a new label that happens to get
    // the same address.
    _homes.clear();
    const std::lock_guard guard(_cellsLock);
    // Replaced, not emptied, so that a reader holding the old cells can finish with them. Before
    // initialization there are none, and none are made.
    if (_cells) {
        _cells = std::make_shared<LodCells>();
    }
}

void LodLabelGroup::clearAllExitTransitionLabels() {
    if (_policy) {
        _policy->clearTransitionLabels();
    }
}

void LodLabelGroup::showAllLabels() {
    // Labels waiting for their removal have left _labels, so this cannot show them again.
    for (const auto& [id, label] : _labels) {
        label->show();
    }
    _needDrawing();
}

void LodLabelGroup::hideAllLabels() {
    for (const auto& [id, label] : _labels) {
        label->hide();
    }
    _needDrawing();
}

void LodLabelGroup::setVisible(bool visible) {
    // The labels' own shown or hidden state is not touched; extraction stops at the policy.
    if (_policy) {
        _policy->setVisible(visible);
    }
    _needDrawing();
}

bool LodLabelGroup::isVisible() const {
    return _policy && _policy->getVisible();
}

void LodLabelGroup::setZOrder(std::int32_t zOrder) {
    _data.group.zOrder = zOrder;
    if (_policy) {
        _policy->setZOrder(zOrder);
    }
    if (_labelManager) {
        _labelManager->needSortingPolicy();
    }
    // A still map would keep the old picture.
    _needDrawing();
}

void LodLabelGroup::setClickable(bool clickable) {
    if (_policy) {
        // Read, changed and set back as a whole, so the other settings of the policy survive.
        auto data = _policy->getPolicyData();
        data.clickable = clickable;
        _policy->setPolicyData(data);
    }
    _needDrawing();
}

std::int32_t LodLabelGroup::getCurrentLevel() const {
    if (!_renderView) {
        return 0;
    }
    const auto& terrain = _renderView->getSceneManager()->getTerrain();
    return terrain && terrain->getTileSystem() ? terrain->getTileSystem()->getCurrentLevel() : 0;
}

void LodLabelGroup::retire(std::shared_ptr<geometry::label::ILabel> label) {
    if (_retirement) {
        _retirement->retire(std::move(label));
    }
}

// Gives the ids in the order of the tile's list, and an empty result for a tile without labels or
// before initialization.
std::vector<std::string> LodLabelGroup::getTileLabelIds(const scene::TileKey& key) const {
    std::shared_ptr<const LodCells> cells;
    {
        const std::lock_guard guard(_cellsLock);
        // Holding this pointer is enough to read on without the lock: a request that edits
        // meanwhile sees shared counts and clones.
        cells = _cells;
    }
    std::vector<std::string> ids;
    if (const auto* list = cells ? cells->find(key) : nullptr) {
        for (const auto& label : *list) {
            ids.push_back(label->getId());
        }
    }
    return ids;
}

void LodLabelGroup::extractVisibleLables(const geometry::label::PolicyTable& /*policies*/) {
    if (!_policy || !_policy->getVisible() || !_renderView) {
        return;
    }
    const auto& terrain = _renderView->getSceneManager()->getTerrain();
    if (!terrain || !terrain->getTileSystem() || !terrain->getTraverser()) {
        return;
    }
    const std::int32_t current = terrain->getTileSystem()->getCurrentLevel();
    // The cells end at their highest level, so a map zoomed in further keeps using the tiles of
    // that level.
    const std::int32_t level = std::min(current, LodCells::kHighestLevel);
    std::shared_ptr<const LodCells> cells;
    {
        const std::lock_guard guard(_cellsLock);
        cells = _cells;
    }
    if (!cells) {
        return;
    }
    // Inner nodes too: above level 17 the tiles of that level are all parents.
    for (const auto& node : terrain->getTraverser()->getVisibleNodes()) {
        const std::int32_t nodeLevel = node->getLevel();
        // Where the terrain is not refined to the wanted level, the leaf one level up serves in
        // its place. At level 15 this takes nodes of level 15 and leaves of level 14; a parent at
        // level 14 is skipped, because its children cover the same ground and would offer labels a
        // second time.
        const bool take = nodeLevel == level || (nodeLevel == level - 1 && node->isLeaf());
        const auto* list = take ? cells->find(node->getKey()) : nullptr;
        if (!list) {
            continue;
        }
        for (const auto& label : *list) {
            // Gets the real level of the map, not the capped one that chose the tiles.
            label->extractLabel(*_policy, current);
        }
    }
}

// The requests, on the processing thread.

std::shared_ptr<LodCells> LodLabelGroup::_copyCells() const {
    const std::lock_guard guard(_cellsLock);
    // The copy shares every shard with the published cells. That raises the counts above one,
    // which is what makes a later edit clone instead of writing into what a frame may be reading.
    return _cells ? std::make_shared<LodCells>(*_cells) : std::make_shared<LodCells>();
}

// Copying, editing and publishing are not one locked step, so two requests must not overlap: the
// later one would put back cells without the other's changes.
void LodLabelGroup::_publish(std::shared_ptr<LodCells> cells) {
    std::shared_ptr<const LodCells> old;
    {
        const std::lock_guard guard(_cellsLock);
        old = std::exchange(_cells, std::move(cells));
    }
    // The old cells die outside the lock, or with the frame's copy.
}

// Needs a view with a terrain and a tile system; none of them is checked here. The row comes from
// y and the column from x.
scene::TileKey LodLabelGroup::_homeTile(const math::Vector3d& position) const {
    const auto& tiles = _renderView->getSceneManager()->getTerrain()->getTileSystem();
    constexpr std::int32_t kLevel = LodCells::kHighestLevel;
    return {kLevel, tiles->getRow(kLevel, position.y), tiles->getColumn(kLevel, position.x)};
}

void LodLabelGroup::_insert(LodCells& cells, const Entries& entries) {
    for (const Entry& entry : entries) {
        scene::TileKey key = _homeTile(entry.position);
        _homes[entry.label.get()] = key;
        // The home tile takes every label, unsorted and without a limit; ranks and limits apply to
        // the coarser levels only.
        cells.edit(key).push_back(entry.label);
        // Walks up to the lowest level and includes it. On each level the label competes by score
        // alone; the spacing that _build keeps is not checked here.
        while (key.level > LodCells::kLowestLevel) {
            key = ParentOf(key);
            InsertRanked(cells.edit(key), entry.label, _tileLimit);
        }
    }
}

// Fills empty cells in three passes: every label goes into its home tile, each level then promotes
// its best well-spaced labels to the one above, and at the end the coarser lists are sorted and
// cut.
void LodLabelGroup::_build(LodCells& cells, const Entries& entries) {
    for (const Entry& entry : entries) {
        const scene::TileKey key = _homeTile(entry.position);
        _homes[entry.label.get()] = key;
        cells.edit(key).push_back(entry.label);
    }
    const auto& tiles = _renderView->getSceneManager()->getTerrain()->getTileSystem();
    const double scale = _engine->getAppInfo().deviceInfo.display.displayScale;
    std::vector<math::Vector3d> places;
    for (std::int32_t level = LodCells::kHighestLevel - 1; level >= LodCells::kLowestLevel;
         --level) {
        const double metresPerPixel = tiles->getTileInfoPerLevel(level)->unitsPerPixel;
        // Turns the radius from scaled pixels into map units at this level: a radius of 10 with 2
        // units per pixel and a scale of 1.5 gives 30.
        const auto least = static_cast<float>(_data.radius * metresPerPixel * scale);
        // Twice the square, compared with squared distances so that no root is needed. For 30 it
        // is 1800: labels 40 units apart (1600) are too close, while 45 units (2025) are enough.
        const float threshold = (least + least) * least;
        cells.forEachTile(level + 1, [&](const scene::TileKey& key, LodCells::List& list) {
            // Best first, so a label that is passed over always gives way to one ranked at least
            // as high.
            std::ranges::stable_sort(list, RanksBefore);
            // Spacing is judged within one child tile; labels on the two sides of a tile border
            // are not compared.
            places.clear();
            auto& parent = cells.edit(ParentOf(key));
            for (const auto& label : list) {
                // With a tile limit of 10 each child promotes at most 5, so four children can
                // bring 20 to a parent before the final cut.
                if (places.size() >= _promotionLimit) {
                    break;
                }
                const math::Vector3d place = label->getPosition();
                // With no place taken yet this is true, so the best label of a tile always moves
                // up.
                const bool apart = std::ranges::all_of(places, [&](const math::Vector3d& other) {
                    return place.distanceSquared(other) > static_cast<double>(threshold);
                });
                if (apart) {
                    places.push_back(place);
                    parent.push_back(label);
                }
            }
        });
    }
    // Each level is worked out from the uncut lists of the one below; only now are they cut.
    for (std::int32_t level = LodCells::kHighestLevel - 1; level >= LodCells::kLowestLevel;
         --level) {
        cells.forEachTile(level, [&](const scene::TileKey& /*key*/, LodCells::List& list) {
            // The lists of several children were appended one after another. They need one common
            // order before the cut, and InsertRanked relies on that order later. The highest level
            // is left out, so home tiles keep all their labels.
            std::ranges::stable_sort(list, RanksBefore);
            if (list.size() > _tileLimit) {
                list.resize(_tileLimit);
            }
        });
    }
}

void LodLabelGroup::_remove(LodCells& cells, const Entries& entries) {
    for (const Entry& entry : entries) {
        const auto home = _homes.find(entry.label.get());
        // A label without a home never got into the cells, for instance because it could not be
        // built, so there is nothing to take out.
        if (home == _homes.end()) {
            continue;
        }
        scene::TileKey key = home->second;
        for (;;) {
            // Asked first, because edit would create an empty list for a tile that has none.
            if (cells.find(key)) {
                auto& list = cells.edit(key);
                // The label may be missing from a coarser list, having been outranked or too close
                // to another; erasing then changes nothing, and the walk goes on.
                std::erase(list, entry.label);
                if (list.empty()) {
                    // Empty tiles are dropped, so once all labels are gone emptyLevel is true
                    // again and the next batch gets a full build.
                    cells.erase(key);
                }
            }
            // Tested after the work on the tile, so the lowest level is cleaned as well before the
            // walk ends.
            if (key.level == LodCells::kLowestLevel) {
                break;
            }
            key = ParentOf(key);
        }
    }
}

}  // namespace orvex::app::api::label
