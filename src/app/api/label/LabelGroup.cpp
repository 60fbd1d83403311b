/*
 * Keeps a host's point and polyline labels by id and offers them to the placement policy whenever
 * visible labels are extracted. An add registers the label under its id at once and hands it to
 * the initializer, so the caller gets a handle that may not be built yet. A removal takes the
 * label out of its map first and releases it afterwards. Both kinds draw their ids from one set,
 * which has to change together with the maps. The policy is created on initialization, registered
 * with the label manager while the group is enabled, and dropped on release after the labels.
 */
#include "app/api/label/LabelGroup.h"

#include "app/IAppEngine.h"
#include "app/api/label/LabelRetirement.h"
#include "app/api/label/PointLabel.h"
#include "app/api/label/PolylineLabel.h"
#include "app/api/label/animation/MotionTicker.h"
#include "common/Log.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::app::api::label {

namespace {

constexpr std::string_view kAddLabel = "add label";
constexpr std::string_view kAddLabels = "add labels";
constexpr std::string_view kAddPolylineLabel = "add polyline label";

}  // namespace

// The base reads data.id before the data is moved into _data, because bases are initialized ahead
// of members.
LabelGroup::LabelGroup(IAppEngine* engine, view::IRenderView* renderView, LabelGroupData data,
                       std::shared_ptr<LabelRetirement> retirement,
                       std::shared_ptr<animation::MotionTicker> ticker)
    : ApiObjectBase(engine, renderView, data.id),
      _data(std::move(data)),
      _initializer(engine,
                   [this](const std::string& id) {
                       // The host may still hold the label: it answers as one let go.
                       _letGo(_pointLabels, id);
                       // An id belongs to one kind at a time, so at most one of the two calls
                       // finds a label.
                       _letGo(_polylineLabels, id);
                       // With the id out of the set, the host can add a label under it again.
                       _labelIds.erase(id);
                   }),
      _retirement(std::move(retirement)),
      _ticker(std::move(ticker)) {}

LabelGroup::~LabelGroup() = default;

// Has to run before the group is enabled, since _doEnable registers only a policy that exists. The
// two null labels made here are what failed lookups and refused adds return, so callers can go on
// without testing for null.
void LabelGroup::_doInitialize() {
    _policy = geometry::factory::LabelFactory::CreatePolicy(_renderView, _data.toGeometry());
    _policy->setVisible(true);
    InternalPointLabelData none;
    none.transform.type = TransformData::Plain;
    none.groupId = _data.id;
    // It takes every call, and reaches nothing: it is never built or placed.
    _nullPointLabel = std::make_shared<PointLabel>(nullptr, nullptr, nullptr, std::move(none));
    InternalPolylineLabelData noText;
    noText.groupId = _data.id;
    _nullPolylineLabel =
        std::make_shared<PolylineLabel>(nullptr, nullptr, nullptr, std::move(noText));
}

void LabelGroup::_doEnable() {
    _labelManager = _renderView->getGeometryManager()->getLabelManager();
    if (_labelManager && _policy) {
        _labelManager->addPolicy(_policy);
    }
}

void LabelGroup::_doDisable() {
    if (_labelManager) {
        // The manager is told by id, not by pointer, which policy to drop.
        _labelManager->removePolicy(getId());
    }
    // While this is null, setZOrder leaves out the re-sorting, which an unregistered policy does
    // not need.
    _labelManager.reset();
}

// The labels go first, while the policy still exists. Afterwards the null checks on _policy turn
// setVisible and setClickable into mere redraw requests, and isVisible answers false.
void LabelGroup::_doRelease() {
    clearAllLabels();
    _policy.reset();
}

void LabelGroup::_needDrawing() const {
    if (_engine) {
        _engine->needDrawing();
    }
}

// Registers a new label in the id set and the map but does not build it; the callers hand it to
// the initializer. An id held by a polyline label is refused as well, because the set covers both
// kinds.
std::shared_ptr<PointLabel> LabelGroup::_makeLabel(const PointLabelData& data) {
    if (_labelIds.contains(data.id)) {
        common::log2Warn(common::kCoreTag, "A point label with the same ID( %s ) already exists.",
                         data.id.c_str());
        return nullptr;
    }
    auto label = std::make_shared<PointLabel>(_engine, _renderView, this,
                                              InternalPointLabelData(data, _data.id));
    // Taken together, so that what memory is too short for leaves the id free.
    _labelIds.insert(data.id);
    // If the insert above throws, nothing has changed yet; from here on the id has to be given
    // back.
    try {
        _pointLabels.emplace(data.id, label);
    } catch (...) {
        _labelIds.erase(data.id);
        throw;
    }
    return label;
}

// A refused add does not call the completion: an uninitialized group answers with the null label,
// a taken id with the point label that holds it.
std::shared_ptr<IPointLabel> LabelGroup::addLabel(const PointLabelData& data,
                                                  Completion completion) {
    if (!isInitialize()) {
        return _nullPointLabel;
    }
    auto label = _makeLabel(data);
    if (!label) {
        // The id may belong to a polyline label, which this map does not know; the null label is
        // returned then.
        const auto held = _pointLabels.find(data.id);
        return held != _pointLabels.end() ? held->second : _nullPointLabel;
    }
    try {
        // If the request cannot be started, both registrations are undone, so the same id can be
        // tried again.
        _initializer.initializeObject(&_pointLabels, label, kAddLabel, std::move(completion));
    } catch (...) {
        _pointLabels.erase(data.id);
        _labelIds.erase(data.id);
        throw;
    }
    return label;
}

// Gives one handle, in input order, for each entry whose id is free or held by a point label. An
// id held by a polyline label yields none, so the result can be shorter than the input. For the
// new ids a, b, b it returns three handles, the last two the same, and has two labels built.
std::vector<std::shared_ptr<IPointLabel>> LabelGroup::addLabels(std::vector<PointLabelData> datas,
                                                                Completion completion) {
    std::vector<std::shared_ptr<IPointLabel>> result;
    if (!isInitialize()) {
        return result;
    }
    std::vector<std::shared_ptr<PointLabel>> added;
    try {
        // Room is made before any label is registered, so the push_back calls below have nothing
        // to allocate. Otherwise a label could sit in the map without being in added, and the
        // rollback would miss it.
        result.reserve(datas.size());
        added.reserve(datas.size());
        for (const PointLabelData& data : datas) {
            if (auto label = _makeLabel(data)) {
                added.push_back(label);
                result.push_back(std::move(label));
            } else if (const auto held = _pointLabels.find(data.id); held != _pointLabels.end()) {
                result.push_back(held->second);
            }
        }
        _initializer.initializeObjects(&_pointLabels, added, kAddLabels, std::move(completion));
    } catch (...) {
        // What memory was too short for leaves every new id free; none of them was built.
        for (const auto& label : added) {
            _pointLabels.erase(label->getId());
            _labelIds.erase(label->getId());
        }
        throw;
    }
    return result;
}

std::shared_ptr<IPointLabel> LabelGroup::getLabel(const std::string& id) {
    const auto found = _pointLabels.find(id);
    return found != _pointLabels.end() ? found->second : _nullPointLabel;
}

void LabelGroup::_removeLabel(const std::string& id) {
    const auto found = _pointLabels.find(id);
    if (found == _pointLabels.end()) {
        return;
    }
    // This copy keeps the label alive once its map entry is gone.
    const std::shared_ptr<PointLabel> label = found->second;
    // The label leaves the map before it is released, so a lookup cannot return one that is being
    // let go.
    _pointLabels.erase(found);
    _labelIds.erase(id);
    label->hide();
    label->release();
}

// Runs the completion before returning, also when the id is unknown, because a removal here needs
// no background work.
void LabelGroup::removeLabel(const std::string& id, Completion completion) {
    _removeLabel(id);
    if (completion) {
        completion();
    }
    _needDrawing();
}

void LabelGroup::removeLabels(const std::vector<std::string>& ids, Completion completion) {
    for (const std::string& id : ids) {
        _removeLabel(id);
    }
    if (completion) {
        completion();
    }
    _needDrawing();
}

// Touches the point labels only; the polyline labels have their own pair of calls.
void LabelGroup::showAllLabels() {
    for (const auto& [id, label] : _pointLabels) {
        label->show();
    }
    _needDrawing();
}

void LabelGroup::hideAllLabels() {
    for (const auto& [id, label] : _pointLabels) {
        label->hide();
    }
    _needDrawing();
}

// Switches the policy, not the labels, so each label keeps its own shown or hidden state for when
// the group becomes visible again.
void LabelGroup::setVisible(bool visible) {
    if (_policy) {
        _policy->setVisible(visible);
    }
    _needDrawing();
}

bool LabelGroup::isVisible() const {
    return _policy && _policy->getVisible();
}

void LabelGroup::setZOrder(std::int32_t zOrder) {
    // Stored here too, as getZOrder answers from _data even while there is no policy.
    _data.zOrder = zOrder;
    if (_policy) {
        _policy->setZOrder(zOrder);
    }
    if (_labelManager) {
        _labelManager->needSortingPolicy();
    }
    // A still map would keep the old picture.
    _needDrawing();
}

void LabelGroup::clearAllLabels() {
    // Pending builds are cancelled before the labels they refer to are released.
    _initializer.cancelAll();
    // The map is emptied before the loop, so a call back into the group finds no label there and
    // cannot disturb the iteration.
    const Labels labels = std::exchange(_pointLabels, {});
    for (const auto& [id, label] : labels) {
        _labelIds.erase(id);
        label->hide();
        label->release();
    }
    // The range-based for keeps the exchanged map alive until the loop ends.
    for (const auto& [id, label] : std::exchange(_polylineLabels, {})) {
        _labelIds.erase(id);
        label->hide();
        label->release();
    }
    _needDrawing();
}

std::shared_ptr<IPolylineLabel> LabelGroup::addPolylineLabel(const PolylineLabelData& data,
                                                             Completion completion) {
    if (!isInitialize()) {
        return _nullPolylineLabel;
    }
    if (_labelIds.contains(data.id)) {
        common::log2Warn(common::kCoreTag,
                         "A polyline label with the same ID( %s ) already exists.",
                         data.id.c_str());
        const auto held = _polylineLabels.find(data.id);
        return held != _polylineLabels.end() ? held->second : _nullPolylineLabel;
    }
    auto label = std::make_shared<PolylineLabel>(_engine, _renderView, this,
                                                 InternalPolylineLabelData(data, _data.id));
    // Taken together, so that what memory is too short for leaves the id free.
    _labelIds.insert(data.id);
    // One handler covers both steps: erasing an id that never reached the map does nothing, so it
    // also fits a failed emplace.
    try {
        _polylineLabels.emplace(data.id, label);
        _initializer.initializeObject(&_polylineLabels, label, kAddPolylineLabel,
                                      std::move(completion));
    } catch (...) {
        _polylineLabels.erase(data.id);
        _labelIds.erase(data.id);
        throw;
    }
    return label;
}

std::shared_ptr<IPolylineLabel> LabelGroup::getPolylineLabel(const std::string& id) {
    const auto found = _polylineLabels.find(id);
    return found != _polylineLabels.end() ? found->second : _nullPolylineLabel;
}

void LabelGroup::_removePolylineLabel(const std::string& id) {
    const auto found = _polylineLabels.find(id);
    if (found == _polylineLabels.end()) {
        return;
    }
    // Holds the label through the erase, so that release still has an object to work on.
    const std::shared_ptr<PolylineLabel> label = found->second;
    _polylineLabels.erase(found);
    _labelIds.erase(id);
    label->release();
}

void LabelGroup::removePolylineLabel(const std::string& id, Completion completion) {
    _removePolylineLabel(id);
    if (completion) {
        completion();
    }
    _needDrawing();
}

void LabelGroup::removePolylineLabels(const std::vector<std::string>& ids, Completion completion) {
    for (const std::string& id : ids) {
        _removePolylineLabel(id);
    }
    if (completion) {
        completion();
    }
    _needDrawing();
}

void LabelGroup::showAllPolylineLabels() {
    for (const auto& [id, label] : _polylineLabels) {
        label->show();
    }
    _needDrawing();
}

void LabelGroup::hideAllPolylineLabels() {
    for (const auto& [id, label] : _polylineLabels) {
        label->hide();
    }
    _needDrawing();
}

void LabelGroup::clearAllExitTransitionLabels() {
    if (_policy) {
        _policy->clearTransitionLabels();
    }
}

void LabelGroup::setClickable(bool clickable) {
    if (_policy) {
        // The policy data is changed on a copy and set back as a whole, which carries the other
        // settings over unchanged.
        auto data = _policy->getPolicyData();
        data.clickable = clickable;
        _policy->setPolicyData(data);
    }
    _needDrawing();
}

// Falls back to level 0 while the view, the terrain or the tile system is missing.
std::int32_t LabelGroup::getCurrentLevel() const {
    if (!_renderView) {
        return 0;
    }
    const auto& terrain = _renderView->getSceneManager()->getTerrain();
    return terrain && terrain->getTileSystem() ? terrain->getTileSystem()->getCurrentLevel() : 0;
}

// Passes on a placement label that is being given up, so that it outlives the frame that may still
// point at it. Without a retirement object this reference simply ends here.
void LabelGroup::retire(std::shared_ptr<geometry::label::ILabel> label) {
    if (_retirement) {
        _retirement->retire(std::move(label));
    }
}

void LabelGroup::extractVisibleLables(const geometry::label::PolicyTable& /*policies*/) {
    if (!_policy || !_policy->getVisible()) {
        return;
    }
    // Read once, so that every label of this pass is extracted for the same level.
    const std::int32_t level = getCurrentLevel();
    // Labels whose build is still pending are in the maps too, so they are called as well.
    for (const auto& [id, label] : _pointLabels) {
        label->extractLabel(*_policy, level);
    }
    for (const auto& [id, label] : _polylineLabels) {
        label->extractLabel(*_policy, level);
    }
}

}  // namespace orvex::app::api::label
