/*
 * Turns requested markers into pins and shows or hides them as the view moves between panoramas.
 * addMarkerData just stores the request; the pins are made when the main panorama is next shown,
 * and appear when an update reports Finished. Pins with a position are listed apart from pins
 * aimed from a panorama, because the two follow different rules of visibility. Work that ran out
 * of memory is noted in _owed and tried again from the frame callback.
 */
#include "panorama/app/api/WayscapeMarkerManager.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "app/IAppEngine.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/WayscapeGuis.h"
#include "app/event/IAppEventManager.h"
#include "app/event/PanoramaEvent.h"
#include "common/Log.h"
#include "content/asset/AssetManager.h"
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

constexpr const char* kPinIcon = "svc/images/symbols/wayscape_search_ico_pin_map.png";

const scene::panorama::PanoramaInfo* currentPanorama(const view::IRenderView& view) {
    // Null when the terrain is not a panorama sphere or has no current panorama.
    const auto* terrain = dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(
        view.getSceneManager()->getTerrain().get());
    return terrain ? terrain->getCurrentPanoramaInfo().get() : nullptr;
}

void place(gui::GuiBase& panel, const math::Vector3d& position) {
    if (const auto& shape = panel.getPanelShape()) {
        shape->setPosition(position);
        shape->updateTransform();
    }
}

}  // namespace

WayscapeMarkerManager::~WayscapeMarkerManager() = default;

// Visits the positioned pins first, then those of each panorama. The visitor must not add or
// remove pins, since the lists are being iterated.
template <class Visit>
void WayscapeMarkerManager::_forEachGui(Visit visit) const {
    for (const auto& [position, gui] : _positioned) {
        visit(*gui);
    }
    for (const auto& [panoId, guis] : _byPanorama) {
        for (const Gui& gui : guis) {
            visit(*gui);
        }
    }
}

void WayscapeMarkerManager::addMarkerData(const std::vector<PanoramaMarkerData>& markers) {
    // A new request replaces everything from the last one, including a half-made batch and its
    // retry. Removing the old pins also frees their index-based names for the new batch.
    _pending.clear();
    _placing.clear();
    _placedIn.reset();
    _owed.clear();
    _removeGuis();
    _pending = markers;
}

void WayscapeMarkerManager::onPanoramaUpdate(std::int32_t code) {
    switch (static_cast<Update>(code)) {
        case Update::Finished:
            // Set before showing, so that _onFrame shows the pins again if this attempt runs out
            // of memory.
            _isShowing = true;
            _showGuis();
            return;
        case Update::OtherShown:
            _otherPanorama = true;
            _isShowing = false;
            _hideGuis();
            return;
        case Update::MainShown:
            // If there is no current panorama yet, _createGuis leaves _pending untouched and the
            // next MainShown tries again.
            if (!_pending.empty()) {
                _createGuis();
            }
            _otherPanorama = false;
            _isShowing = false;
            _hideGuis();
            return;
        default:
            return;
    }
}

void WayscapeMarkerManager::_createGuis() {
    const auto* terrain = dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(
        _renderView->getSceneManager()->getTerrain().get());
    if (!terrain || !terrain->getCurrentPanoramaInfo()) {
        return;
    }
    // Kept until every pin is made.
    _placing = std::exchange(_pending, {});
    // Remembered with the batch, so that a retry places pins around the panorama they were made
    // for, even if the view has moved on.
    _placedIn = terrain->getCurrentPanoramaInfo();
    _makeOwedGuis();
}

// Can be called repeatedly for one batch: pins already made are recognised by name and skipped.
// The batch is dropped once each marker is settled, or on an error other than lack of memory.
void WayscapeMarkerManager::_makeOwedGuis() noexcept {
    if (_placing.empty() || !_placedIn) {
        return;
    }
    try {
        if (!_pin && _renderView->getAssetManager()) {
            _pin = _renderView->getAssetManager()->getImageDataResource(kPinIcon, false);
        }
        // Room in the list by panorama is kept first; a marker is shown only once it is in a
        // list, so that it always goes with them.
        std::vector<Gui>& aimed = _byPanorama[_placedIn->getPanoId()];
        // A batch adds at most one pin per marker, so this room also suffices on a retry and
        // push_back need not allocate.
        aimed.reserve(_placing.size());
        bool whole = true;
        for (std::size_t index = 0; index < _placing.size(); ++index) {
            // _makeGui stands on the left so that it runs even after an earlier marker failed.
            whole = _makeGui(index, aimed) && whole;
        }
        if (whole) {
            _placing.clear();
            _placedIn.reset();
        }
    } catch (const std::bad_alloc& error) {
        if (_owed.owe()) {
            common::log2Error(common::kCoreTag,
                              "the markers of panorama %s are missing for now: %s",
                              _placedIn->getPanoId().c_str(), error.what());
        }
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the markers of panorama %s are missing: %s",
                          _placedIn->getPanoId().c_str(), error.what());
        _placing.clear();
        _placedIn.reset();
    }
}

// Returns false just when memory ran out and the marker should be tried again. True also covers a
// marker that failed for another reason and is given up.
bool WayscapeMarkerManager::_makeGui(std::size_t index, std::vector<Gui>& aimed) {
    char name[32];
    std::snprintf(name, sizeof name, "wayscape_marker_%d", static_cast<int>(index));
    bool made = false;
    _forEachGui([&](const gui::WayscapeMarkerGui& gui) { made = made || gui.getName() == name; });
    if (made) {
        return true;
    }
    // A marker that memory runs out for while it is made is left out alone, and taken away
    // whole, to be made again.
    const PanoramaMarkerData& marker = _placing[index];
    Gui gui;
    try {
        gui = std::make_shared<gui::WayscapeMarkerGui>(_engine, _renderView, name);
        gui->setOption(_pin, _clickListener);
        gui->setLayer(_layer.get());
        // Earlier markers get the higher order: index 0 has kFirstZOrder, index 3 has three less.
        gui->setZOrder(kFirstZOrder - static_cast<int>(index));
        gui->setClickable(false);
        gui->initialize();
        if (marker.markerType == PanoramaMarkerData::Position) {
            place(*gui, marker.position);
            _positioned.emplace_back(marker.position, gui);
        } else {
            // Pan 0 with tilt 0 gives (0, 1, 0), and a pan of a quarter turn gives (1, 0, 0). A
            // positive tilt lowers z.
            const math::Vector3d direction =
                math::Vector3d(std::sin(marker.pan), std::cos(marker.pan), -std::sin(marker.tilt))
                    .normalizedCopy();
            place(*gui, _placedIn->getPanoCoord() + direction * kDistance);
            aimed.push_back(gui);  // within the room kept
        }
    } catch (const std::bad_alloc& error) {
        if (_owed.owe()) {
            common::log2Error(common::kCoreTag, "marker %s is missing for now: %s", name,
                              error.what());
        }
        // The pin may be partly set up but is in no list, so nothing else would release it.
        if (gui) {
            gui->release();
        }
        return false;
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "marker %s is missing: %s", name, error.what());
        if (gui) {
            gui->release();
        }
    }
    return true;
}

void WayscapeMarkerManager::_showGuis() noexcept {
    // Without a current panorama there is nothing to measure against, and the pins keep their
    // present state.
    const scene::panorama::PanoramaInfo* panorama = currentPanorama(*_renderView);
    if (!panorama) {
        return;
    }
    const auto show = [this](gui::WayscapeMarkerGui& gui, bool shown) {
        if (!shown) {
            gui.hide();
            return;
        }
        gui.show();
        if (!gui.isShow()) {
            _owed.owe();  // It has said why.
        }
    };
    try {
        for (const auto& [position, gui] : _positioned) {
            // Positioned pins go by distance alone, whichever panorama is shown.
            show(*gui, panorama->getPanoCoord().distance(position) < kDistance);
        }
        const std::string* resultId = nullptr;
        if (_otherPanorama) {
            const auto scenes = WayscapeSceneManager::Get(_engine, _renderView);
            if (scenes && scenes->getResultData()) {
                resultId = &scenes->getResultData()->getPanoId();
            }
        }
        for (const auto& [panoId, guis] : _byPanorama) {
            // In the main panorama all aimed pins are shown. In another one just those whose id
            // matches the scene manager's result are, and none if there is no result.
            const bool shown = !_otherPanorama || (resultId && panoId == *resultId);
            for (const Gui& gui : guis) {
                show(*gui, shown);
            }
        }
    } catch (const std::bad_alloc& error) {
        if (_owed.owe()) {
            common::log2Error(common::kCoreTag, "the markers are not shown for now: %s",
                              error.what());
        }
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the markers are not shown: %s", error.what());
    }
}

void WayscapeMarkerManager::_hideGuis() {
    _forEachGui([](gui::WayscapeMarkerGui& gui) { gui.hide(); });
}

void WayscapeMarkerManager::_removeGuis() {
    _forEachGui([](gui::WayscapeMarkerGui& gui) { gui.release(); });
    _positioned.clear();
    _byPanorama.clear();
}

void WayscapeMarkerManager::preDraw() {
    // Computed once and shared by all pins of the frame; hidden pins are skipped.
    const math::Matrix4d projectionView =
        gui::BillboardSpriteGuiBase::GetProjectionView(*_renderView);
    _forEachGui([&](gui::WayscapeMarkerGui& gui) {
        if (gui.isShow()) {
            gui.updateSpriteTransform(projectionView);
        }
    });
}

void WayscapeMarkerManager::_onFrame() noexcept {
    if (!_owed.isDue()) {
        return;
    }
    // Making comes before showing, so a pin made now can appear in the same frame. The attempt is
    // reported to _owed last, after both steps have had their chance to owe again.
    _makeOwedGuis();
    if (_isShowing) {
        _showGuis();
    }
    _owed.tried();
}

void WayscapeMarkerManager::_doInitialize() {
    // A layer of its own: the view's other billboard layers must not share its name.
    _layer =
        MakeBillboardSpriteLayer(_engine, _renderView, _renderView->getName() + "_marker_layer");
    _layer->setZOrder(kLayerZOrder);
    // The listener does nothing with the event it receives.
    _clickListener = std::make_shared<base::event::EventDelegate>([](const base::event::Event&) {});
}

void WayscapeMarkerManager::_doEnable() {
    EnableBillboardSpriteLayer(_renderView, _layer.get());
    // The callbacks capture this manager, so _doDisable replaces the follower with an empty one.
    _follower = PanoramaFollower(
        *_engine, *_renderView, [this](std::int32_t code) { onPanoramaUpdate(code); },
        [this] { preDraw(); }, [this] { _onFrame(); });
}

void WayscapeMarkerManager::_doDisable() {
    DisableBillboardSpriteLayer(_renderView, _layer.get());
    _follower = {};
}

void WayscapeMarkerManager::_doRelease() {
    // Pins, waiting markers and any retry go together, so nothing is left for a later frame to
    // make.
    _removeGuis();
    _pending.clear();
    _placing.clear();
    _placedIn.reset();
    _owed.clear();
    _clickListener.reset();
}

}  // namespace orvex::app::api
