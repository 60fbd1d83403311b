/*
 * Turns panorama updates into arrows, and touches on them into requests. An update code leads
 * _onWayscapeUpdated to drop the arrows and, for MainShown, to build them from the spots of the
 * scene manager's current result; a pick finds its arrow, changes its look and, when the gesture
 * ends, asks the scene manager for that arrow's panorama. The spot index ties this together: it is
 * the key in _arrows, part of the tile key in the layer and the number read back from a pick. Work
 * that ran out of memory is marked in _owed and taken up by _onFrame.
 */
#include "panorama/app/api/WayscapeTransitionGuiManager.h"

#include <new>

#include "app/IAppEngine.h"
#include "app/api/gui/GuiLayers.h"
#include "app/event/IAppEventManager.h"
#include "app/event/PanoramaEvent.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/app/event/WayscapeEvent.h"
#include "panorama/content/data/WayscapeResult.h"
#include "panorama/scene/shape/WayscapeArrowShape.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/IChunk.h"
#include "physics/pick/Collision.h"
#include "physics/pick/ICollisions.h"
#include "physics/pick/IPicker.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/terrain/ITileNode.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using event::PanoramaEventType;
using input::touch::GestureType;
using Update = event::PanoramaUpdateActionType;

namespace {

constexpr const char* kShapePass = "shape";
constexpr const char* kSpritePass = "sprite";

}  // namespace

WayscapeTransitionGuiManager::~WayscapeTransitionGuiManager() = default;

void WayscapeTransitionGuiManager::_doInitialize() {
    const std::string& name = _renderView->getName();
    _shapeLayer = MakeSpriteLayer(_engine, _renderView, name + "_shapeLayer",
                                  {.consumeTouch = true,
                                   .cancelOnLeave = true,
                                   .singleTouchOnly = true,
                                   .pauseSelection = true,
                                   .draggable = false});
    _guiLayer = MakeSpriteLayer(_engine, _renderView, name + "_guiLayer",
                                {.consumeTouch = true,
                                 .cancelOnLeave = true,
                                 .singleTouchOnly = true,
                                 .pauseSelection = true,
                                 .draggable = true});
    _shapeLayer->setZOrder(kShapeLayerZOrder);
    _guiLayer->setZOrder(kGuiLayerZOrder);
    _icons = std::make_shared<scene::node::shape::WayscapeArrowIcons>(_renderView);
}

void WayscapeTransitionGuiManager::_doRelease() {
    _updated.reset();
    _picked.reset();
    _frame.reset();
    _owed.clear();
}

void WayscapeTransitionGuiManager::_doEnable() {
    EnableLayer(_renderView, _shapeLayer.get(), kShapePass);
    EnableLayer(_renderView, _guiLayer.get(), kSpritePass);
    _picked = _shapeLayer->subscribe(physics::pick::PickEventType::Pick,
                                     [this](const base::event::Event& event,
                                            const std::shared_ptr<base::object::IObject>& hits) {
                                         _onPicked(event.detail, hits);
                                     });
    // Without a dispatcher for this view no update arrives here, so no arrows are put up or taken
    // down by one.
    if (const auto dispatcher =
            event::FindEventDispatcher(*_engine, *_renderView, event::AppEventCategory::Panorama)) {
        _updated = dispatcher->subscribe(
            PanoramaEventType::Updated,
            [this](const base::event::Event& event) { _onWayscapeUpdated(event.detail); });
    }
    _frame = _engine->subscribe(AppEngineEventType::Update, [this] { _onFrame(); });
}

// The arrows and what _owed holds are left as they are; with the frame subscription gone, no retry
// runs until the next enable.
void WayscapeTransitionGuiManager::_doDisable() {
    DisableLayer(_renderView, _shapeLayer.get(), kShapePass);
    DisableLayer(_renderView, _guiLayer.get(), kSpritePass);
    _picked.reset();
    _updated.reset();
    _frame.reset();
}

void WayscapeTransitionGuiManager::_onWayscapeUpdated(std::int32_t code) {
    // These three codes leave the arrows standing, so a refused move keeps the present ones
    // usable. Any other code takes them down, and MainShown then puts up new ones.
    switch (static_cast<Update>(code)) {
        case Update::NoPanorama:
        case Update::Refused:
        case Update::Finished:
            return;
        default:
            break;
    }
    _removeArrows();
    // The debts belonged to the arrows just removed. They are cleared before _addArrows, which may
    // record new ones.
    _owed.clear();
    if (static_cast<Update>(code) == Update::MainShown) {
        _addArrows();
    }
}

void WayscapeTransitionGuiManager::_removeArrows() {
    _pressOwed.reset();
    // The exchange empties _arrows first and keeps the old map alive for the loop, so a lookup
    // made during the removal finds nothing.
    for (const auto& [index, arrow] : std::exchange(_arrows, {})) {
        _shapeLayer->removeShape(arrow.first->getKey());
    }
    _renderView->needDrawingAtNextFrame();
}

void WayscapeTransitionGuiManager::_addArrows() noexcept {
    try {
        const auto scenes = WayscapeSceneManager::Get(_engine, _renderView);
        const auto result = scenes ? scenes->getResultData() : nullptr;
        if (!result) {
            return;
        }
        std::int32_t index = 0;
        for (const auto& spot : result->getSpots()) {
            // A retry keeps the arrows that stand. With three spots of which spot 1 failed,
            // _arrows holds 0 and 2, so just index 1 is built. The index also advances past
            // skipped spots, so it stays the place in getSpots.
            if (!_arrows.contains(index)) {
                _addArrow(*spot, index);
            }
            ++index;
        }
        _renderView->needDrawingAtNextFrame();
    } catch (const std::bad_alloc& error) {
        // Failures inside _addArrow are caught there; this covers the lookups and the loop around
        // it. Want of memory is worth a retry, while another failure is logged and left.
        if (_owed.owe()) {
            common::log2Error(common::kCoreTag,
                              "the arrows of the panorama are missing for now: %s", error.what());
        }
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the arrows of the panorama are missing: %s",
                          error.what());
    }
}

void WayscapeTransitionGuiManager::_addArrow(const content::data::WayscapeSpot& spot,
                                             std::int32_t index) noexcept {
    // An arrow is listed only once it is in the layer, so that the next panorama takes it away,
    // and one that is not is made again, whole.
    try {
        auto arrow = std::make_shared<scene::node::shape::WayscapeArrowShape>(
            _renderView, static_cast<float>(spot.getAngle()), static_cast<std::uint32_t>(index),
            _icons);
        arrow->setSpotData(spot.getPanoId(), spot.getPosition());
        auto node =
            scene::factory::ShapeFactory::CreatePartitionNode(physics::bound::BoundType::Largest);
        node->setKey({0, 0, index});
        // Copied before the node is moved into _arrows, which leaves `node` null. Spot 2 has the
        // key {0, 0, 2}, the one by which _removeArrows later takes the shape out.
        const scene::TileKey key = node->getKey();
        // Listing needs memory too, so it comes before the layer is touched: a failure here leaves
        // no shape that _arrows does not know of. The erase in the handlers does nothing where the
        // index was not listed yet.
        _arrows[index] = {std::move(node), arrow};
        _shapeLayer->addShape(key, arrow);
        if (!_shapeLayer->getContentTiles().contains(key)) {
            // The layer left it out, and has said why.
            _arrows.erase(index);
            _owed.owe();
        }
    } catch (const std::bad_alloc& error) {
        _arrows.erase(index);
        if (_owed.owe()) {
            common::log2Error(common::kCoreTag, "the arrow to panorama %s is missing for now: %s",
                              spot.getPanoId().c_str(), error.what());
        }
    } catch (const std::exception& error) {
        _arrows.erase(index);
        common::log2Error(common::kCoreTag, "the arrow to panorama %s is missing: %s",
                          spot.getPanoId().c_str(), error.what());
    }
}

void WayscapeTransitionGuiManager::_onFrame() noexcept {
    if (!_owed.isDue()) {
        return;
    }
    // _press takes its index by value, so it may reset _pressOwed while it runs. Where the press
    // was the whole debt, _addArrows below finds the arrows in place and builds none.
    if (_pressOwed) {
        _press(*_pressOwed);
    }
    // Only the panorama of the current result has its arrows: until another is shown, which
    // takes them away, they wait.
    try {
        const auto scenes = WayscapeSceneManager::Get(_engine, _renderView);
        const auto result = scenes ? scenes->getResultData() : nullptr;
        const auto* terrain = dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(
            _renderView->getSceneManager()->getTerrain().get());
        // The result can be ahead of the sphere: with result B while the terrain still shows A,
        // the ids differ, and the debt is renewed instead of putting B's arrows over A.
        if (result && terrain && terrain->getPanoramaId() == result->getPanoId()) {
            _addArrows();
        } else {
            _owed.owe();
        }
    } catch (const std::exception&) {
        _owed.owe();
    }
    _owed.tried();
}

void WayscapeTransitionGuiManager::_onPicked(std::int32_t code,
                                             const std::shared_ptr<base::object::IObject>& hits) {
    // The cast gives null for a null or unrelated payload, which ends the pick. Hits of another
    // layer are dropped as well, since their tags would be read as indices into _arrows.
    const auto collisions = std::dynamic_pointer_cast<physics::ICollisions>(hits);
    if (!collisions || collisions->getLayer() != _shapeLayer->getId() ||
        collisions->getCollisionCount() == 0) {
        return;
    }
    const auto& chunk = collisions->getCollision(0)->chunk;
    if (!chunk) {
        return;
    }
    // A pick that arrives after its arrow was removed finds no entry and is ignored.
    const auto index = static_cast<std::int32_t>(common::StringUtils::ToUint(chunk->getTagInfo(0)));
    const auto found = _arrows.find(index);
    if (found == _arrows.end()) {
        return;
    }
    scene::node::shape::WayscapeArrowShape& arrow = *found->second.second;
    // Press changes the look alone, Cancel undoes it without a step, and End undoes it and then
    // steps to the neighbour.
    switch (static_cast<GestureType>(code)) {
        case GestureType::Press:
            _press(index);
            break;
        case GestureType::Cancel:
            _letGo(arrow);
            break;
        case GestureType::End: {
            _letGo(arrow);
            // Copied: the request may replace the arrows.
            const std::string panoId = arrow.getSpotPanoId();
            const math::Vector3d position = arrow.getSpotCoord();
            if (const auto scenes = WayscapeSceneManager::Get(_engine, _renderView)) {
                scenes->requestNextWayscape(panoId, position);
            }
            break;
        }
        default:
            break;
    }
}

// Serves the touch and the retry from _onFrame. By the time of a retry the arrow may be gone, and
// the pending press is then dropped.
void WayscapeTransitionGuiManager::_press(std::int32_t index) noexcept {
    const auto found = _arrows.find(index);
    if (found == _arrows.end()) {
        _pressOwed.reset();
        return;
    }
    scene::node::shape::WayscapeArrowShape& arrow = *found->second.second;
    try {
        // The pressed icon is read as it is first needed.
        arrow.setPressed(true);
        _pressOwed.reset();
    } catch (const std::bad_alloc& error) {
        _pressOwed = index;
        if (_owed.owe()) {
            common::log2Error(common::kCoreTag,
                              "the arrow to panorama %s shows that it is pressed later: %s",
                              arrow.getSpotPanoId().c_str(), error.what());
        }
    } catch (const std::exception& error) {
        _pressOwed.reset();
        common::log2Error(common::kCoreTag, "the arrow to panorama %s cannot show a press: %s",
                          arrow.getSpotPanoId().c_str(), error.what());
    }
}

void WayscapeTransitionGuiManager::_letGo(scene::node::shape::WayscapeArrowShape& arrow) noexcept {
    // Cleared first, so that even if setPressed throws, no later frame shows the arrow pressed
    // after the finger has left it.
    _pressOwed.reset();
    try {
        arrow.setPressed(false);
    } catch (const std::exception& error) {
        // Its plain icon was read as it was made: only the next frame's drawing is asked for.
        common::log2Error(common::kCoreTag, "the arrow to panorama %s is let go late: %s",
                          arrow.getSpotPanoId().c_str(), error.what());
    }
}

}  // namespace orvex::app::api
