/*
 * Ties a GUI layer to one ordered scene layer: initializing makes it, enabling puts it into the
 * scene and the first "sprite" pass, disabling takes it out of both, and releasing drops it. The
 * wanted visibility is held in `_visible`, so it can be set before the scene layer exists. Derived
 * layers extend these steps and call the base versions.
 */
#include "app/api/gui/GuiLayerBase.h"

#include "app/IAppEngine.h"
#include "app/api/gui/GuiLayers.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "view/IRenderView.h"

namespace orvex::app::api::gui {

namespace {

constexpr char kSpritePass[] = "sprite";

}  // namespace

template <class I>
GuiLayerBase<I>::GuiLayerBase(IAppEngine* engine, view::IRenderView* renderView,
                              const GuiLayerData& data,
                              std::shared_ptr<base::event::EventDelegate> clickListener)
    : ApiObjectBase(engine, renderView, data.id),
      _layerId(data.id),
      _order(data.order),
      _clickListener(std::move(clickListener)) {}

template <class I>
void GuiLayerBase<I>::setVisible(bool visible) {
    _visible = visible;
    // While disabled only the flag is kept, and `_doEnable` passes it on without running the
    // hooks. While enabled, `_doShow` and `_doHide` run only when the value differs from the scene
    // layer's.
    if (isEnable() && _layer && _layer->getVisible() != visible) {
        _layer->setVisible(visible);
        visible ? _doShow() : _doHide();
        _engine->needDrawing();
    }
}

template <class I>
void GuiLayerBase<I>::_doInitialize() {
    _layer = scene::factory::LayerFactory::CreateOrderedLayer(_layerId);
    _layer->setCheckFrustum(false);
    _layer->setEnable(true);
    _layer->setVisible(_visible);
}

template <class I>
void GuiLayerBase<I>::_doEnable() {
    if (!_layer) {
        return;
    }
    // A flag set while the layer was out of the scene reaches it now.
    if (_layer->getVisible() != _visible) {
        _layer->setVisible(_visible);
    }
    _renderView->getSceneManager()->addLayer(_layer, false);
    const auto& passes = _renderView->getEffectTechnique()->getPasses(kSpritePass);
    if (!passes.empty()) {
        passes.front()->addLayerInfo({_layer->getId(), _order});
    }
    _engine->needDrawing();
}

template <class I>
void GuiLayerBase<I>::_doDisable() {
    if (!_layer) {
        return;
    }
    // The pass entry goes first, then the layer leaves the scene: the reverse of `_doEnable`.
    const auto& passes = _renderView->getEffectTechnique()->getPasses(kSpritePass);
    if (!passes.empty()) {
        passes.front()->removeLayerInfo(_layer->getId());
    }
    _renderView->getSceneManager()->removeLayer(_layer);
    _engine->needDrawing();
}

template <class I>
void GuiLayerBase<I>::_doRelease() {
    if (_layer) {
        _layer->release();
    }
    _layer.reset();
}

// The member definitions stand in this file, so a layer over another interface needs its own line
// here, or it does not link.
template class GuiLayerBase<ISpriteLayer>;
template class GuiLayerBase<IInfoWindowLayer>;
template class GuiLayerBase<ISystemGuiLayer>;

}  // namespace orvex::app::api::gui
