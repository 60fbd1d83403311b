#include "panorama/app/api/WayscapeMarkerManager.h"

#include <cmath>
#include <cstdio>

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
    _pending.clear();
    _removeGuis();
    _pending = markers;
}

void WayscapeMarkerManager::onPanoramaUpdate(std::int32_t code) {
    switch (static_cast<Update>(code)) {
        case Update::Finished:
            _showGuis();
            return;
        case Update::OtherShown:
            _otherPanorama = true;
            _hideGuis();
            return;
        case Update::MainShown:
            if (!_pending.empty()) {
                _createGuis();
            }
            _otherPanorama = false;
            _hideGuis();
            return;
        default:
            return;
    }
}

void WayscapeMarkerManager::_createGuis() {
    const scene::panorama::PanoramaInfo* panorama = currentPanorama(*_renderView);
    if (!panorama) {
        return;
    }
    if (!_pin && _renderView->getAssetManager()) {
        _pin = _renderView->getAssetManager()->getImageDataResource(kPinIcon, false);
    }
    const std::vector<PanoramaMarkerData> markers = std::exchange(_pending, {});
    // Room in the list by panorama is kept first; a marker is shown only once it is in a list, so
    // that it always goes with them.
    std::vector<Gui>* aimed = nullptr;
    try {
        aimed = &_byPanorama[panorama->getPanoId()];
        aimed->reserve(aimed->size() + markers.size());
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the markers of panorama %s are missing: %s",
                          panorama->getPanoId().c_str(), error.what());
        return;
    }
    int zOrder = kFirstZOrder;
    int index = 0;
    for (const PanoramaMarkerData& marker : markers) {
        char name[32];
        std::snprintf(name, sizeof name, "wayscape_marker_%d", index++);
        // A marker that memory runs out for while it is made is left out alone.
        Gui gui;
        try {
            gui = std::make_shared<gui::WayscapeMarkerGui>(_engine, _renderView, name);
            gui->setOption(_pin, _clickListener);
            gui->setLayer(_layer.get());
            gui->setZOrder(zOrder);
            gui->setClickable(false);
            gui->initialize();
            if (marker.markerType == PanoramaMarkerData::Position) {
                place(*gui, marker.position);
                _positioned.emplace_back(marker.position, gui);
            } else {
                const math::Vector3d direction =
                    math::Vector3d(std::sin(marker.pan), std::cos(marker.pan),
                                   -std::sin(marker.tilt))
                        .normalizedCopy();
                place(*gui, panorama->getPanoCoord() + direction * kDistance);
                aimed->push_back(gui);
            }
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "marker %s is missing: %s", name, error.what());
            if (gui) {
                gui->release();
            }
        }
        --zOrder;
    }
}

void WayscapeMarkerManager::_showGuis() {
    const scene::panorama::PanoramaInfo* panorama = currentPanorama(*_renderView);
    if (!panorama) {
        return;
    }
    for (const auto& [position, gui] : _positioned) {
        if (panorama->getPanoCoord().distance(position) < kDistance) {
            gui->show();
        } else {
            gui->hide();
        }
    }
    std::string resultId;
    if (_otherPanorama) {
        const auto scenes = WayscapeSceneManager::Get(_engine, _renderView);
        if (scenes && scenes->getResultData()) {
            resultId = scenes->getResultData()->getPanoId();
        }
    }
    for (const auto& [panoId, guis] : _byPanorama) {
        const bool shown = !_otherPanorama || panoId == resultId;
        for (const Gui& gui : guis) {
            if (shown) {
                gui->show();
            } else {
                gui->hide();
            }
        }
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
    const math::Matrix4d projectionView =
        gui::BillboardSpriteGuiBase::GetProjectionView(*_renderView);
    _forEachGui([&](gui::WayscapeMarkerGui& gui) {
        if (gui.isShow()) {
            gui.updateSpriteTransform(projectionView);
        }
    });
}

void WayscapeMarkerManager::_doInitialize() {
    // A layer of its own: the view's other billboard layers must not share its name.
    _layer =
        MakeBillboardSpriteLayer(_engine, _renderView, _renderView->getName() + "_marker_layer");
    _layer->setZOrder(kLayerZOrder);
    _clickListener = std::make_shared<base::event::EventDelegate>([](const base::event::Event&) {});
}

void WayscapeMarkerManager::_doEnable() {
    EnableBillboardSpriteLayer(_renderView, _layer.get());
    _follower = PanoramaFollower(
        *_engine, *_renderView, [this](std::int32_t code) { onPanoramaUpdate(code); },
        [this] { preDraw(); });
}

void WayscapeMarkerManager::_doDisable() {
    DisableBillboardSpriteLayer(_renderView, _layer.get());
    _follower = {};
}

void WayscapeMarkerManager::_doRelease() {
    _removeGuis();
    _pending.clear();
    _clickListener.reset();
}

}  // namespace orvex::app::api
