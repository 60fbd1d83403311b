#include "app/api/gui/MapGuiManager.h"

#include <utility>

#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "app/api/gui/animation/InfoWindowAnimators.h"
#include "app/event/IAppEventManager.h"

namespace orvex::app::api {

namespace {

// The ids also name the layers for touch interaction, so a spelling changed here changes there as
// well.
const gui::GuiLayerData kSpriteLayer{"user_spirte", 2000};
const gui::GuiLayerData kInfoWindowLayer{"user_info_window", 1000};
const gui::GuiLayerData kSystemGuiLayer{"system_gui_layer", 10000};

// Makes a layer whole before touches can be routed to it. A view without a touch manager still
// gets its layer, only unregistered.
template <class Layer>
std::shared_ptr<Layer> makeLayer(IAppEngine* engine, view::IRenderView* view,
                                 const gui::GuiLayerData& data,
                                 const std::shared_ptr<base::event::EventDelegate>& listener) {
    auto layer = std::make_shared<Layer>(engine, view, data, listener);
    InitializeWhole(*layer);
    if (const auto touches = TouchInteractionManager::Get(engine, view)) {
        touches->addInteractionLayer(data.id, kGuiInteraction);
    }
    return layer;
}

}  // namespace

// An event for a view with no GUI dispatcher is dropped silently.
void DispatchGuiEvent(IAppEngine* engine, view::IRenderView* renderView,
                      const base::event::Event& event) {
    if (const auto dispatcher =
            event::FindEventDispatcher(*engine, *renderView, event::AppEventCategory::Gui)) {
        dispatcher->dispatch(event);
    }
}

void MapGuiManager::onSpriteClick(const base::event::Event& event) {
    DispatchGuiEvent(_engine, _renderView, event);
}

void MapGuiManager::onInfoWindowClick(const base::event::Event& event) {
    DispatchGuiEvent(_engine, _renderView, event);
}

void MapGuiManager::_doInitialize() {
    _spriteClickListener = std::make_shared<base::event::EventDelegate>(
        [this](const base::event::Event& event) { onSpriteClick(event); });
    _infoWindowClickListener = std::make_shared<base::event::EventDelegate>(
        [this](const base::event::Event& event) { onInfoWindowClick(event); });
    _spriteLayer =
        makeLayer<gui::SpriteLayer>(_engine, _renderView, kSpriteLayer, _spriteClickListener);
    _infoWindowLayer = makeLayer<gui::InfoWindowLayer>(_engine, _renderView, kInfoWindowLayer,
                                                       _infoWindowClickListener);
    // Shares the sprites' listener, so taps on the compass, scale bar and logo arrive through
    // `onSpriteClick`.
    _systemGuiLayer =
        makeLayer<gui::SystemGuiLayer>(_engine, _renderView, kSystemGuiLayer, _spriteClickListener);
    _defaultAnimator =
        std::make_shared<gui::animation::NullInfoWindowAnimator>(_engine, _renderView);
    InitializeWhole(*_defaultAnimator);
}

void MapGuiManager::_doEnable() {
    for (IApiObject* layer : _layers()) {
        layer->enable();
    }
}

// Runs against the order of enabling, so the layer enabled last is the first to be disabled.
void MapGuiManager::_doDisable() {
    const auto layers = _layers();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        (*layer)->disable();
    }
}

// The casts bring three layer types to one pointer type for the loop. Layers that do not exist are
// left out, which lets enabling and release run on a partly initialized manager.
std::vector<IApiObject*> MapGuiManager::_layers() const {
    std::vector<IApiObject*> layers;
    for (IApiObject* layer : {static_cast<IApiObject*>(_spriteLayer.get()),
                              static_cast<IApiObject*>(_infoWindowLayer.get()),
                              static_cast<IApiObject*>(_systemGuiLayer.get())}) {
        if (layer) {
            layers.push_back(layer);
        }
    }
    return layers;
}

void MapGuiManager::_doRelease() {
    // Animators first: their stops put windows back while the windows' layer still stands.
    clearAllInfoWindowAnimators();
    if (_defaultAnimator) {
        _defaultAnimator->release();
        _defaultAnimator.reset();
    }
    for (IApiObject* layer : _layers()) {
        layer->release();
    }
    _spriteLayer.reset();
    _infoWindowLayer.reset();
    _systemGuiLayer.reset();
    _infoWindowClickListener.reset();
    _spriteClickListener.reset();
}

std::shared_ptr<gui::animation::IInfoWindowAnimator> MapGuiManager::addInfoWindowDropAnimator(
    const gui::animation::InfoWindowDropAnimationData& data) {
    if (const auto held = _infoWindowAnimators.find(data.id); held != _infoWindowAnimators.end()) {
        return held->second;
    }
    if (!_defaultAnimator) {
        return nullptr;  // Not initialized, or released.
    }
    auto animator =
        std::make_shared<gui::animation::InfoWindowDropAnimator>(_engine, _renderView, data);
    // The id stays free where it cannot be made whole: the next call makes it again.
    if (!MakeAndKeep(animator, _infoWindowAnimators, data.id)) {
        return _defaultAnimator;
    }
    return animator;
}

std::shared_ptr<gui::animation::IInfoWindowAnimator> MapGuiManager::getInfoWindowAnimator(
    const std::string& id) const {
    if (const auto found = _infoWindowAnimators.find(id); found != _infoWindowAnimators.end()) {
        return found->second;
    }
    return _defaultAnimator;
}

void MapGuiManager::removeInfoWindowAnimator(const std::string& id) {
    const auto found = _infoWindowAnimators.find(id);
    if (found == _infoWindowAnimators.end()) {
        return;
    }
    // The copy keeps the animator alive once the map lets go. Erasing before `release` means that
    // a callback made while it stops no longer finds this id.
    const auto animator = found->second;
    _infoWindowAnimators.erase(found);
    animator->release();
}

void MapGuiManager::clearAllInfoWindowAnimators() {
    // The map is swapped for an empty one first, so a callback that adds or removes an animator
    // during a release changes the member, not the map under iteration.
    for (const auto& [id, animator] : std::exchange(_infoWindowAnimators, {})) {
        animator->release();
    }
}

}  // namespace orvex::app::api
