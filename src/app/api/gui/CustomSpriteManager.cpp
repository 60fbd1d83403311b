/*
 * Keeps two sets of GUI panels by id, screen sprites and billboard info windows, each set on a
 * layer that its manager makes when initialized. Adding builds a panel that stays hidden; show and
 * hide record the wish in a visible flag and act on the panel, and enabling replays the flags.
 * Those flags are how a disabled manager remembers what to show. Info windows also follow the
 * camera: while enabled, each PreDraw event projects the visible ones anew. Until the layer
 * exists, addSprite takes nothing.
 */
#include "app/api/gui/CustomSpriteManager.h"

#include "app/IAppEngine.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/MapGuiManager.h"
#include "scene/ISceneManager.h"
#include "scene/layer/ILayer.h"
#include "scene/node/shape/IShape.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::api {

namespace {

constexpr int kSpriteLayerOrder = 500;
constexpr int kInfoWindowLayerOrder = 400;

// Turns "custom_sprite_manager" into "custom_sprite_manager_layer", so that each manager name
// gives a layer id of its own.
std::string layerIdOf(std::string_view managerName) {
    return std::string(managerName) + "_layer";
}

}  // namespace

void CustomSpriteManager::addSprite(const std::string& id, const SpriteData& data) {
    // Checked first: a panel that was made and dropped would leave its listeners behind.
    if (_sprites.contains(id) || !_layer) {
        return;
    }
    // The panel is configured before initialize, which lays it out from these values. The layer is
    // lent as a plain pointer, so the manager's _layer must outlive the panel's use of it.
    auto panel = std::make_shared<gui::CustomSprite>(_engine, _renderView, id);
    panel->setData({data.content, _clickListener});
    panel->setLayer(_layer.get());
    panel->setZOrder(data.zOrder);
    panel->setClickable(true);
    panel->setViewTransform(data.viewTransform);
    panel->initialize();
    // The entry's visible flag starts false, so a new sprite waits for show.
    _sprites.emplace(id, SpriteInfo{id, data.viewTransform, data.zOrder, data.content, panel});
}

void CustomSpriteManager::removeSprite(const std::string& id) {
    if (const auto found = _sprites.find(id); found != _sprites.end()) {
        // Release comes first: it takes the panel off its layer and drops its listeners, whereas
        // erasing only lets go of one reference.
        found->second.panel->release();
        _sprites.erase(found);
    }
}

void CustomSpriteManager::show(const std::string& id) {
    if (const auto found = _sprites.find(id); found != _sprites.end()) {
        found->second.visible = true;
        // While disabled only the flag changes; _doEnable shows the panel later.
        if (isEnable()) {
            found->second.panel->show();
        }
    }
}

void CustomSpriteManager::hide(const std::string& id) {
    if (const auto found = _sprites.find(id); found != _sprites.end()) {
        found->second.visible = false;
        found->second.panel->hide();
    }
}

void CustomSpriteManager::onClick(const base::event::Event& event) {
    DispatchGuiEvent(_engine, _renderView, event);
}

void CustomSpriteManager::_doInitialize() {
    _layer = MakeSpriteLayer(_engine, _renderView, layerIdOf(GetName()), kGuiInteraction);
    _layer->setZOrder(kSpriteLayerOrder);
    // The delegate holds a bare this, so panels that carry it must be released before the manager
    // goes.
    _clickListener = std::make_shared<base::event::EventDelegate>(
        [this](const base::event::Event& event) { onClick(event); });
}

void CustomSpriteManager::_doEnable() {
    EnableSpriteLayer(_renderView, _layer.get());
    for (const auto& [id, sprite] : _sprites) {
        if (sprite.visible) {
            sprite.panel->show();
        }
    }
}

// Hides the panels but leaves their visible flags: with A shown and B hidden, disabling hides both
// and enabling brings back A alone.
void CustomSpriteManager::_doDisable() {
    DisableSpriteLayer(_renderView, _layer.get());
    for (const auto& [id, sprite] : _sprites) {
        sprite.panel->hide();
    }
}

void CustomSpriteManager::_doRelease() {
    for (const auto& [id, sprite] : _sprites) {
        sprite.panel->release();
    }
    _sprites.clear();
}

void CustomInfoWindowManager::addSprite(const std::string& id, const InfoWindowData& data) {
    if (_infoWindows.contains(id) || !_layer) {
        return;
    }
    auto panel = gui::MakeInfoWindowPanel(_engine, _renderView, _layer.get(), id,
                                          {.body = data.body,
                                           .tail = data.tail,
                                           .bodyOffset = data.bodyOffset,
                                           .tailOffset = data.tailOffset,
                                           .clickListener = _clickListener,
                                           .scaleWithDisplay = data.scaleWithDisplay},
                                          data.zOrder, data.position);
    // The entry keeps neither position nor offsets; later moves go straight to the panel's shape
    // in setPosition.
    _infoWindows.emplace(id, InfoWindowInfo{id, data.zOrder, data.body, panel});
}

void CustomInfoWindowManager::removeSprite(const std::string& id) {
    if (const auto found = _infoWindows.find(id); found != _infoWindows.end()) {
        found->second.panel->release();
        _infoWindows.erase(found);
    }
}

void CustomInfoWindowManager::show(const std::string& id) {
    if (const auto found = _infoWindows.find(id); found != _infoWindows.end()) {
        found->second.visible = true;
        if (isEnable()) {
            found->second.panel->show();
        }
    }
}

void CustomInfoWindowManager::hide(const std::string& id) {
    if (const auto found = _infoWindows.find(id); found != _infoWindows.end()) {
        found->second.visible = false;
        found->second.panel->hide();
    }
}

// Moves the shape at once, shown or not, and asks for a frame; preDraw then projects a visible
// window at its new place. An unknown id is ignored.
void CustomInfoWindowManager::setPosition(const std::string& id, const math::Vector3d& position) {
    if (const auto found = _infoWindows.find(id); found != _infoWindows.end()) {
        const auto& shape = found->second.panel->getPanelShape();
        shape->setPosition(position);
        shape->updateTransform();
        _engine->needDrawing();
    }
}

void CustomInfoWindowManager::onClick(const base::event::Event& event) {
    DispatchGuiEvent(_engine, _renderView, event);
}

void CustomInfoWindowManager::preDraw() {
    if (_infoWindows.empty()) {
        return;
    }
    // Worked out once and shared, since the camera is the same for all windows of this view in one
    // frame.
    const math::Matrix4d projectionView =
        gui::BillboardSpriteGuiBase::GetProjectionView(*_renderView);
    for (const auto& [id, window] : _infoWindows) {
        if (window.visible) {
            window.panel->updateSpriteTransform(projectionView);
        }
    }
}

void CustomInfoWindowManager::_doInitialize() {
    _layer = MakeBillboardSpriteLayer(_engine, _renderView, layerIdOf(GetName()));
    _layer->setZOrder(kInfoWindowLayerOrder);
    _clickListener = std::make_shared<base::event::EventDelegate>(
        [this](const base::event::Event& event) { onClick(event); });
}

void CustomInfoWindowManager::_doEnable() {
    EnableBillboardSpriteLayer(_renderView, _layer.get());
    for (const auto& [id, window] : _infoWindows) {
        if (window.visible) {
            window.panel->show();
        }
    }
    // Subscribed only while enabled, so a disabled manager costs no work per frame.
    _preDraw = _renderView->subscribe(view::RenderViewEventType::PreDraw, this,
                                      &CustomInfoWindowManager::preDraw);
}

void CustomInfoWindowManager::_doDisable() {
    // Stopped first, so that no frame projects panels that are being hidden.
    _preDraw.reset();
    DisableBillboardSpriteLayer(_renderView, _layer.get());
    for (const auto& [id, window] : _infoWindows) {
        window.panel->hide();
    }
}

void CustomInfoWindowManager::_doRelease() {
    for (const auto& [id, window] : _infoWindows) {
        window.panel->release();
    }
    _infoWindows.clear();
}

}  // namespace orvex::app::api

namespace orvex::app::factory {

// The manager comes back without a layer, so addSprite does nothing until initialization has run.
std::shared_ptr<api::IApiManager> CreateCustomSpriteManager(IAppEngine* engine,
                                                            view::IRenderView* view) {
    return std::make_shared<api::CustomSpriteManager>(engine, view);
}

std::shared_ptr<api::IApiManager> CreateCustomInfoWindowManager(IAppEngine* engine,
                                                                view::IRenderView* view) {
    return std::make_shared<api::CustomInfoWindowManager>(engine, view);
}

}  // namespace orvex::app::factory
