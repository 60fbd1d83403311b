/*
 * Keeps the items of the GUI layers and carries them from creation to release. Sprites and info
 * windows sit in maps by id, while the system layer makes its three items on request; a layer
 * releases the items it keeps before its scene layer goes. While their layer is enabled, info
 * windows are also placed again before each frame. The free functions at the end build bare layers
 * for managers, and a separate enable step puts those into passes.
 */
#include "app/api/gui/GuiLayers.h"
#include "app/IAppEngine.h"

#include "app/api/gui/Compass.h"
#include "app/api/gui/Logo.h"
#include "app/api/gui/ScaleBar.h"
#include "common/Log.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::api::gui {

namespace {

/// Adds an item to an ordered map by id, once: the second time gives the first, with a warning.
template <class Item, class Data, class Make>
std::shared_ptr<Item> addOnce(std::map<std::string, std::shared_ptr<Item>>& items, const Data& data,
                              const char* kind, Make make) {
    if (const auto found = items.find(data.id); found != items.end()) {
        common::log2Warn(common::kCoreTag, "A %s shape with the same ID( %s ) already exists.",
                         kind, data.id.c_str());
        // The data of the second call is dropped: adding id "a" again with another content returns
        // the first item unchanged.
        return found->second;
    }
    // `make` runs only after the lookup has missed, so a duplicate id never constructs an item.
    auto item = make();
    // Not kept where it cannot be made whole: the next call makes it again.
    if (!MakeAndKeep(item, items, data.id)) {
        return nullptr;
    }
    return item;
}

template <class Item>
void removeOne(std::map<std::string, std::shared_ptr<Item>>& items, const std::string& id) {
    if (const auto found = items.find(id); found != items.end()) {
        // This copy keeps the item alive after its entry is erased. The entry goes first, so a
        // lookup made during `release` no longer finds the id. An absent id does nothing.
        const auto item = found->second;
        items.erase(found);
        item->release();
    }
}

template <class Item>
void releaseAll(std::map<std::string, std::shared_ptr<Item>>& items) {
    // The items move to a local map before any is released, so a release that touches the layer's
    // map cannot disturb this loop. A moved-from map has no specified content, hence the `clear`.
    const auto all = std::move(items);
    items.clear();
    for (const auto& [id, item] : all) {
        item->release();
    }
}

}  // namespace

std::shared_ptr<ISprite> SpriteLayer::addSprite(const SpriteData& data) {
    return addOnce(_sprites, data, "Sprite",
                   [&] { return std::make_shared<Sprite>(_engine, _renderView, this, data); });
}

std::shared_ptr<ISprite> SpriteLayer::getSprite(const std::string& id) {
    const auto found = _sprites.find(id);
    // All absent ids share the one default sprite, so a caller that must tell it from a real one
    // asks `holdsSprite`. The result is null before `_doInitialize` and after `_doRelease`.
    return found != _sprites.end() ? found->second : _defaultSprite;
}

void SpriteLayer::removeSprite(const std::string& id) {
    removeOne(_sprites, id);
}

void SpriteLayer::clearAllSprites() {
    releaseAll(_sprites);
}

void SpriteLayer::_doInitialize() {
    GuiLayerBase::_doInitialize();
    // It stays out of `_sprites` and is not initialized here, so `clearAllSprites` leaves it alone
    // and `holdsSprite` does not count it.
    _defaultSprite = std::make_shared<Sprite>(_engine, _renderView, this, SpriteData{});
}

void SpriteLayer::_doRelease() {
    // The sprites are released while `getLayer` still gives the scene layer; the base call at the
    // end resets it.
    clearAllSprites();
    _defaultSprite.reset();
    GuiLayerBase::_doRelease();
}

std::shared_ptr<IInfoWindow> InfoWindowLayer::addInfoWindow(const InfoWindowData& data) {
    return addOnce(_infoWindows, data, "InfoWindow",
                   [&] { return std::make_shared<InfoWindow>(_engine, _renderView, this, data); });
}

std::shared_ptr<IInfoWindow> InfoWindowLayer::getInfoWindow(const std::string& id) {
    const auto found = _infoWindows.find(id);
    return found != _infoWindows.end() ? found->second : _defaultInfoWindow;
}

void InfoWindowLayer::removeInfoWindow(const std::string& id) {
    removeOne(_infoWindows, id);
}

void InfoWindowLayer::clearAllInfoWindows() {
    releaseAll(_infoWindows);
}

void InfoWindowLayer::onPreDraw() {
    if (_infoWindows.empty()) {
        return;
    }
    // The matrix is the same for all windows of a frame, so 50 windows cost one computation here
    // and 50 placements. With no windows even that one is skipped.
    const math::Matrix4d projectionView = BillboardSpriteGuiBase::GetProjectionView(*_renderView);
    for (const auto& [id, window] : _infoWindows) {
        window->updateSpriteTransform(projectionView);
    }
}

void InfoWindowLayer::_doInitialize() {
    GuiLayerBase::_doInitialize();
    _defaultInfoWindow = std::make_shared<InfoWindow>(_engine, _renderView, this, InfoWindowData{});
}

void InfoWindowLayer::_doEnable() {
    GuiLayerBase::_doEnable();
    _preDraw = _renderView->subscribe(view::RenderViewEventType::PreDraw, this,
                                      &InfoWindowLayer::onPreDraw);
}

void InfoWindowLayer::_doDisable() {
    // The subscription ends before the layer leaves the scene, the reverse of `_doEnable`.
    _preDraw.reset();
    GuiLayerBase::_doDisable();
}

void InfoWindowLayer::_doRelease() {
    clearAllInfoWindows();
    _defaultInfoWindow.reset();
    _preDraw.reset();
    GuiLayerBase::_doRelease();
}

SystemGuiLayer::~SystemGuiLayer() = default;

namespace {

// Gives the layer's item, making it on the first call. The slot is filled last, after initializing
// has held and the item is enabled, so a failure leaves it null and the next call tries again.
// Without a render view nothing is made.
template <class Item>
const std::shared_ptr<Item>& makeOnce(std::shared_ptr<Item>& item, IAppEngine* engine,
                                      view::IRenderView* renderView, IInternalLayer* layer) {
    if (!item && renderView) {
        auto made = std::make_shared<Item>(engine, renderView, layer);
        if (InitializeHolds(*made)) {
            made->enable();
            item = std::move(made);
        }
    }
    return item;
}

}  // namespace

// The getters stand here because turning a `Compass` pointer into an `ICompass` one needs the full
// class, which the header only forward declares.
std::shared_ptr<ICompass> SystemGuiLayer::getCompass() {
    return makeOnce(_compass, _engine, _renderView, this);
}

std::shared_ptr<IScaleBar> SystemGuiLayer::getScaleBar() {
    return makeOnce(_scaleBar, _engine, _renderView, this);
}

std::shared_ptr<ILogo> SystemGuiLayer::getLogo() {
    return makeOnce(_logo, _engine, _renderView, this);
}

void SystemGuiLayer::_doRelease() {
    // The casts give the list one element type, and a null pointer stays null through them. If
    // only the compass was ever requested, the list holds it and two nulls, and one release runs.
    for (IApiObject* item :
         {static_cast<IApiObject*>(_compass.get()), static_cast<IApiObject*>(_scaleBar.get()),
          static_cast<IApiObject*>(_logo.get())}) {
        if (item) {
            item->release();
        }
    }
    _compass.reset();
    _scaleBar.reset();
    _logo.reset();
    GuiLayerBase::_doRelease();
}

}  // namespace orvex::app::api::gui

namespace orvex::app::api {

namespace {

// The same name that `GuiLayerBase` looks up, so layers enabled here share its pass.
constexpr char kSpritePass[] = "sprite";

}  // namespace

std::shared_ptr<scene::ILayer> MakeSpriteLayer(IAppEngine* engine, view::IRenderView* renderView,
                                               const std::string& id,
                                               const InteractionOptions& options) {
    auto layer = scene::factory::LayerFactory::CreateOrderedLayer(id);
    layer->setCheckFrustum(false);
    layer->setEnable(true);
    layer->setVisible(true);
    renderView->getSceneManager()->addLayer(layer, false);
    // A view without a touch manager still gets its layer, only without interaction.
    if (const auto touches = TouchInteractionManager::Get(engine, renderView)) {
        touches->addInteractionLayer(id, options);
    }
    return layer;
}

std::shared_ptr<scene::ILayer> MakeBillboardSpriteLayer(IAppEngine* engine,
                                                        view::IRenderView* renderView,
                                                        const std::string& id) {
    return MakeSpriteLayer(engine, renderView, id, kGuiInteraction);
}

// Joins every pass of the name, where `GuiLayerBase` joins just the first. The z-order is read
// here, so it must be set on the layer beforehand. If no pass has the name, only the terrain is
// registered.
void EnableLayer(view::IRenderView* renderView, scene::ILayer* layer, const std::string& pass) {
    layer->registTerrain(renderView->getSceneManager()->getTerrain());
    for (const auto& each : renderView->getEffectTechnique()->getPasses(pass)) {
        each->addLayerInfo({layer->getId(), layer->getZOrder()});
    }
}

// Needs the pass name that `EnableLayer` was given, since entries under another name stay.
void DisableLayer(view::IRenderView* renderView, scene::ILayer* layer, const std::string& pass) {
    for (const auto& each : renderView->getEffectTechnique()->getPasses(pass)) {
        each->removeLayerInfo(layer->getId());
    }
}

void EnableSpriteLayer(view::IRenderView* renderView, scene::ILayer* layer) {
    EnableLayer(renderView, layer, kSpritePass);
}

// Plain and billboard layers go into the same "sprite" pass; the paired names differ only for the
// caller.
void EnableBillboardSpriteLayer(view::IRenderView* renderView, scene::ILayer* layer) {
    EnableLayer(renderView, layer, kSpritePass);
}

void DisableSpriteLayer(view::IRenderView* renderView, scene::ILayer* layer) {
    DisableLayer(renderView, layer, kSpritePass);
}

void DisableBillboardSpriteLayer(view::IRenderView* renderView, scene::ILayer* layer) {
    DisableLayer(renderView, layer, kSpritePass);
}

}  // namespace orvex::app::api
