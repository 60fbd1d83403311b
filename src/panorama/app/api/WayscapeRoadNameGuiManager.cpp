/*
 * Makes a plate for each spot of the result held by WayscapeSceneManager when an update says that
 * a panorama is shown, and shows the plates when the move has finished. `_roadNames` stays in the
 * order of the spots, which lets a later pass find the gaps and fill them alone. A plate that
 * could not be made or shown marks `_owed`, and _onFrame then repeats the pass. The layer made at
 * initialization has to exist before the follower set up by _doEnable reports its first panorama.
 */
#include "panorama/app/api/WayscapeRoadNameGuiManager.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>

#include "app/IAppEngine.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/WayscapeGuis.h"
#include "app/event/IAppEventManager.h"
#include "app/event/PanoramaEvent.h"
#include "common/Log.h"
#include "panorama/app/api/WayscapeSceneManager.h"
#include "panorama/app/event/WayscapeEvent.h"
#include "panorama/content/data/WayscapeResult.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/node/shape/IShape.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

using Update = event::PanoramaUpdateActionType;

namespace {

// The view needs a scene manager. A terrain of another kind, or none, gives null.
const scene::terrain::PanoramaSphereTerrain* sphereOf(const view::IRenderView& view) {
    return dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(
        view.getSceneManager()->getTerrain().get());
}

}  // namespace

WayscapeRoadNameGuiManager::~WayscapeRoadNameGuiManager() = default;

void WayscapeRoadNameGuiManager::onPanoramaUpdate(std::int32_t code) {
    switch (static_cast<Update>(code)) {
        case Update::Finished:
            _isShowing = true;
            _showRoadNameGuis();
            return;
        case Update::MainShown:
        case Update::OtherShown:
            // Those of the panorama now shown come hidden, and show once its move has finished.
            // Another panorama of the place has them only where it is the result's own.
            _isShowing = false;
            // The old plates must go before new ones are made: a plate is known by its index
            // alone, so wayscape_roadname_0 of the last panorama would pass for the first plate of
            // this one.
            _removeRoadNameGuis();
            _owed.clear();
            _makeRoadNameGuis(static_cast<Update>(code) == Update::OtherShown);
            return;
        default:
            return;
    }
}

// Answers false in one case: `whereShown` is set and the sphere shows a panorama other than the
// result's. A result or panorama that is not there answers true, and so does an exception, since a
// shortage of memory has already been marked in `_owed`.
bool WayscapeRoadNameGuiManager::_makeRoadNameGuis(bool whereShown) noexcept {
    try {
        const auto scenes = WayscapeSceneManager::Get(_engine, _renderView);
        const auto result = scenes ? scenes->getResultData() : nullptr;
        const auto* sphere = sphereOf(*_renderView);
        if (!result || !sphere || !sphere->getCurrentPanoramaInfo()) {
            return true;
        }
        const scene::panorama::PanoramaInfo& shown = *sphere->getCurrentPanoramaInfo();
        if (whereShown && shown.getPanoId() != result->getPanoId()) {
            return false;
        }
        const math::Vector3d& centre = shown.getPanoCoord();
        // Room for every plate in the list is kept first, so that one that is shown is always
        // taken away with the others.
        _roadNames.reserve(result->getSpots().size());
        // `at` walks the plates that exist while `index` walks the spots. With plates 0 and 2
        // made, spot 0 matches and moves `at` on, spot 1 does not match and is inserted before
        // plate 2, and spot 2 then matches. The room reserved above also keeps `at` valid through
        // the inserts.
        auto at = _roadNames.begin();
        int index = 0;
        for (const auto& spot : result->getSpots()) {
            // The angle is taken clockwise from the y axis. A spot at 90 degrees has the direction
            // (1, 0, -0.3), so its plate stands at the centre plus (40, 0, -12).
            const double angle = spot->getAngle() * std::numbers::pi / 180.0;
            const math::Vector3d direction(std::sin(angle), std::cos(angle), kDrop);
            _makeRoadNameGui(spot->getStreetName(), centre + direction * kDistance, index++, at);
        }
    } catch (const std::bad_alloc& error) {
        if (_owed.owe()) {
            common::log2Error(common::kCoreTag,
                              "the road names of the panorama are missing for now: %s",
                              error.what());
        }
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the road names of the panorama are missing: %s",
                          error.what());
    }
    return true;
}

void WayscapeRoadNameGuiManager::_makeRoadNameGui(
    const std::string& streetName, const math::Vector3d& position, int index,
    std::vector<std::shared_ptr<gui::WayscapeRoadNameGui>>::iterator& at) {
    // The prefix takes 18 characters, an int at most 11 and the end mark one, which makes 30 of
    // the 32.
    char name[32];
    std::snprintf(name, sizeof name, "wayscape_roadname_%d", index);
    if (at != _roadNames.end() && (*at)->getName() == name) {
        ++at;  // made already
        return;
    }
    // A road name that memory runs out for while it is made is left out alone, and taken away
    // whole, to be made again.
    std::shared_ptr<gui::WayscapeRoadNameGui> roadName;
    try {
        roadName = std::make_shared<gui::WayscapeRoadNameGui>(_engine, _renderView, name);
        roadName->setOption(streetName);
        roadName->setLayer(_layer.get());
        // The order falls with the index: the first spot has 20000, the second 19999.
        roadName->setZOrder(kFirstZOrder - index);
        roadName->setClickable(false);
        roadName->initialize();
        if (const auto& shape = roadName->getPanelShape()) {
            shape->setPosition(position);
            shape->updateTransform();
        }
        // Within the room kept.
        at = _roadNames.insert(at, roadName) + 1;
    } catch (const std::bad_alloc& error) {
        if (_owed.owe()) {
            common::log2Error(common::kCoreTag, "the road name %s is missing for now: %s",
                              streetName.c_str(), error.what());
        }
        // The plate is not in the list yet, so _removeRoadNameGuis would never reach it.
        if (roadName) {
            roadName->release();
        }
        return;
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the road name %s is missing: %s", streetName.c_str(),
                          error.what());
        if (roadName) {
            roadName->release();
        }
        return;
    }
    // True only for a plate that _onFrame makes after the move has finished. An update lowers the
    // flag before it makes plates.
    if (_isShowing) {
        roadName->show();
        if (!roadName->isShow()) {
            _owed.owe();  // It has said why.
        }
    }
}

void WayscapeRoadNameGuiManager::_showRoadNameGuis() noexcept {
    try {
        for (const auto& roadName : _roadNames) {
            roadName->show();
            if (!roadName->isShow()) {
                _owed.owe();  // It has said why.
            }
        }
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the road names are not shown: %s", error.what());
    }
}

void WayscapeRoadNameGuiManager::_removeRoadNameGuis() {
    // The list is emptied before the first release, so nothing that runs during a release can meet
    // a plate that is already going.
    for (const auto& roadName : std::exchange(_roadNames, {})) {
        roadName->release();
    }
}

void WayscapeRoadNameGuiManager::_onFrame() noexcept {
    if (!_owed.isDue()) {
        return;
    }
    // Only the panorama of the current result has its plates: until another is shown, which takes
    // them away, they wait.
    if (!_makeRoadNameGuis(/*whereShown=*/true)) {
        // Nothing has failed here, but the plates are still wanted, so the work is marked again to
        // be looked at in a later frame.
        _owed.owe();
    }
    if (_isShowing) {
        _showRoadNameGuis();
    }
    // Comes after every call of this pass that may mark the work as owed again.
    _owed.tried();
}

void WayscapeRoadNameGuiManager::preDraw() {
    const math::Matrix4d projectionView =
        gui::BillboardSpriteGuiBase::GetProjectionView(*_renderView);
    for (const auto& roadName : _roadNames) {
        if (roadName->isShow()) {
            roadName->updateSpriteTransform(projectionView);
        }
    }
}

void WayscapeRoadNameGuiManager::_doInitialize() {
    // A layer of its own: the view's other billboard layers must not share its name.
    _layer =
        MakeBillboardSpriteLayer(_engine, _renderView, _renderView->getName() + "_roadname_layer");
    _layer->setZOrder(kLayerZOrder);
}

// The callbacks hold `this`, and _doDisable ends them by putting an empty follower in place of
// this one. The plates themselves outlast a disable and go at release.
void WayscapeRoadNameGuiManager::_doEnable() {
    EnableBillboardSpriteLayer(_renderView, _layer.get());
    _follower = PanoramaFollower(
        *_engine, *_renderView, [this](std::int32_t code) { onPanoramaUpdate(code); },
        [this] { preDraw(); }, [this] { _onFrame(); });
}

void WayscapeRoadNameGuiManager::_doDisable() {
    DisableBillboardSpriteLayer(_renderView, _layer.get());
    _follower = {};
}

void WayscapeRoadNameGuiManager::_doRelease() {
    _removeRoadNameGuis();
    _owed.clear();
}

}  // namespace orvex::app::api
