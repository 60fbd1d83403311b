#include "panorama/app/api/WayscapeRoadNameGuiManager.h"

#include <cmath>
#include <cstdio>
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

const scene::terrain::PanoramaSphereTerrain* sphereOf(const view::IRenderView& view) {
    return dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(
        view.getSceneManager()->getTerrain().get());
}

}  // namespace

WayscapeRoadNameGuiManager::~WayscapeRoadNameGuiManager() = default;

void WayscapeRoadNameGuiManager::onPanoramaUpdate(std::int32_t code) {
    const auto scenes = WayscapeSceneManager::Get(_engine, _renderView);
    const auto result = scenes ? scenes->getResultData() : nullptr;
    switch (static_cast<Update>(code)) {
        case Update::Finished:
            for (const auto& roadName : _roadNames) {
                roadName->show();
            }
            return;
        case Update::MainShown:
            _removeRoadNameGuis();
            _makeRoadNameGuis(result);
            return;
        case Update::OtherShown: {
            _removeRoadNameGuis();
            const auto* sphere = sphereOf(*_renderView);
            if (result && sphere && sphere->getCurrentPanoramaInfo() &&
                sphere->getCurrentPanoramaInfo()->getPanoId() == result->getPanoId()) {
                _makeRoadNameGuis(result);
            }
            return;
        }
        default:
            return;
    }
}

void WayscapeRoadNameGuiManager::_makeRoadNameGuis(
    const std::shared_ptr<content::data::WayscapeResult>& result) {
    const auto* sphere = sphereOf(*_renderView);
    if (!result || !sphere || !sphere->getCurrentPanoramaInfo()) {
        return;
    }
    const math::Vector3d& centre = sphere->getCurrentPanoramaInfo()->getPanoCoord();
    try {
        _roadNames.reserve(result->getSpots().size());
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the road names of the panorama are missing: %s",
                          error.what());
        return;
    }
    int zOrder = kFirstZOrder;
    int index = 0;
    for (const auto& spot : result->getSpots()) {
        const double angle = spot->getAngle() * std::numbers::pi / 180.0;
        const math::Vector3d direction(std::sin(angle), std::cos(angle), kDrop);
        char name[32];
        std::snprintf(name, sizeof name, "wayscape_roadname_%d", index++);
        // A road name that memory runs out for while it is made is left out alone; room for it in
        // the list is kept already, so one that is shown is always taken away with the others.
        std::shared_ptr<gui::WayscapeRoadNameGui> roadName;
        try {
            roadName = std::make_shared<gui::WayscapeRoadNameGui>(_engine, _renderView, name);
            roadName->setOption(spot->getStreetName());
            roadName->setLayer(_layer.get());
            roadName->setZOrder(zOrder);
            roadName->setClickable(false);
            roadName->initialize();
            if (const auto& shape = roadName->getPanelShape()) {
                shape->setPosition(centre + direction * kDistance);
                shape->updateTransform();
            }
            _roadNames.push_back(roadName);
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "the road name %s is missing: %s",
                              spot->getStreetName().c_str(), error.what());
            if (roadName) {
                roadName->release();
            }
        }
        --zOrder;
    }
}

void WayscapeRoadNameGuiManager::_removeRoadNameGuis() {
    for (const auto& roadName : std::exchange(_roadNames, {})) {
        roadName->release();
    }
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

void WayscapeRoadNameGuiManager::_doEnable() {
    EnableBillboardSpriteLayer(_renderView, _layer.get());
    _follower = PanoramaFollower(
        *_engine, *_renderView, [this](std::int32_t code) { onPanoramaUpdate(code); },
        [this] { preDraw(); });
}

void WayscapeRoadNameGuiManager::_doDisable() {
    DisableBillboardSpriteLayer(_renderView, _layer.get());
    _follower = {};
}

void WayscapeRoadNameGuiManager::_doRelease() {
    _removeRoadNameGuis();
}

}  // namespace orvex::app::api
