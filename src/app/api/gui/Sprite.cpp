/*
 * Builds a user sprite's panel from a widget description and keeps it in step with the sprite's
 * enabled and shown states. The API object makes the panel on initialization, and where that left
 * none, the hooks that need one try again through `_ensurePanel`. The panel builds its widget
 * tree, collects the buttons, and attaches or removes one shared listener as it becomes clickable
 * or not. Showing takes both flags: a sprite that is shown while disabled reaches the screen at
 * the next enable.
 */
#include "app/api/gui/Sprite.h"
#include "app/IAppEngine.h"

#include <exception>

#include "app/api/gui/GuiLayerBase.h"
#include "app/api/gui/component/AnimationBitmap.h"
#include "common/Log.h"
#include "scene/node/shape/IShape.h"

namespace orvex::app::api::gui {

using event::GuiApplicationEventType;

namespace {

// Walks the tree depth first and appends the animated pictures, `widget` itself included, parents
// before children. A match does not end the descent, and null children are skipped.
void collectAnimations(component::GuiComponentBase& widget,
                       std::vector<component::GuiComponentBase*>& animations) {
    if (dynamic_cast<component::AnimationBitmap*>(&widget)) {
        animations.push_back(&widget);
    }
    for (const auto& child : widget.getChildrenList()) {
        if (child) {
            collectAnimations(*child, animations);
        }
    }
}

}  // namespace

// Adding and removing run through the same loops, so a removal with the same arguments covers
// exactly what was added. Two buttons and one animated picture make 2 + 4 = 6 registrations. A
// null listener makes the call do nothing.
void ListenToWidgets(const std::vector<component::GuiComponentBase*>& buttons,
                     const std::vector<GuiBase::Component>& roots,
                     const std::shared_ptr<base::event::EventDelegate>& listener, bool listen) {
    if (!listener) {
        return;
    }
    const auto apply = [&](component::GuiComponentBase& widget, GuiApplicationEventType type) {
        const auto code = base::event::ToEventType(type);
        listen ? widget.addEventListener(code, listener)
               : widget.removeEventListener(code, listener);
    };
    for (component::GuiComponentBase* button : buttons) {
        apply(*button, GuiApplicationEventType::Clicked);
    }
    // Buttons come collected from the build, but animated pictures have to be looked up in the
    // tree on each call.
    std::vector<component::GuiComponentBase*> animations;
    for (const auto& root : roots) {
        collectAnimations(*root, animations);
    }
    for (component::GuiComponentBase* animation : animations) {
        for (const auto type :
             {GuiApplicationEventType::AnimationStarted, GuiApplicationEventType::AnimationStopped,
              GuiApplicationEventType::AnimationPaused,
              GuiApplicationEventType::AnimationResumed}) {
            apply(*animation, type);
        }
    }
}

void CustomSprite::_doInitialize() {
    _clickables.clear();
    // Without content the panel stays empty: no root is added and there are no buttons to listen
    // to.
    if (!_content) {
        common::log2Error(common::kCoreTag, "sprite %s has no content", getName().c_str());
        return;
    }
    // The build also fills `_clickables` with raw pointers to the buttons.
    _root = _content->build(this, _clickables);
    addRootComponent(_root);
}

void CustomSprite::_doRelease() {
    if (_root) {
        _root->release();
    }
    _root.reset();
    // These pointers do not own their widgets, so they must not outlast the tree.
    _clickables.clear();
}

void CustomSprite::_doClickable() {
    ListenToWidgets(_clickables, getRootComponents(), _clickListener, true);
}

void CustomSprite::_doUnclickable() {
    ListenToWidgets(_clickables, getRootComponents(), _clickListener, false);
}

Sprite::Sprite(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer,
               const SpriteData& data)
    : SpriteBase(engine, renderView, layer, data.id, data.zOrder), _data(data) {
    // What the item reports, and what its setters change one part of, is where its panel stands.
    _viewTransform = data.viewTransform;
}

std::shared_ptr<component::GuiComponentBase> Sprite::findComponent(const std::string& id) const {
    return _panel ? _panel->findComponent(id) : nullptr;
}

std::shared_ptr<scene::IShape> Sprite::getShape() const {
    return _panel ? _panel->getPanelShape() : nullptr;
}

void Sprite::_makePanel() {
    auto panel = std::make_shared<CustomSprite>(_engine, _renderView, getId());
    panel->setData({_data.content, _layer->getGlobalClickListener()});
    panel->setLayer(_layer->getLayer());
    panel->setZOrder(_data.zOrder);
    panel->setClickable(true);
    panel->setViewTransform(_data.viewTransform);
    panel->initialize();
    _panel = std::move(panel);
}

// Returns at once when a panel exists, so hooks can call it freely.
bool Sprite::_ensurePanel() {
    if (_panel) {
        return true;
    }
    // The layer's default sprite is never initialized, and stays without a panel.
    if (!isInitialize() || !_renderView) {
        return false;
    }
    // `_makePanel` assigns `_panel` as its last step, so a throw on the way leaves it null and the
    // next call tries again.
    try {
        _makePanel();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "fail to build sprite %s: %s", getId().c_str(),
                          error.what());
    }
    return _panel != nullptr;
}

void Sprite::_doInitialize() {
    _makePanel();
}

void Sprite::_doRelease() {
    if (_panel) {
        _panel->release();
    }
    _panel.reset();
    // Drops this object's hold on the description, which a rebuild would need.
    _data.content.reset();
}

void Sprite::_doEnable() {
    // A z-order set while disabled was only stored, so it is handed to the panel before it shows.
    if (_shown && _ensurePanel()) {
        _panel->setZOrder(_zOrder);
        _panel->show();
    }
}

void Sprite::_doDisable() {
    // `_shown` stays set, which lets the next enable bring the sprite back.
    if (_shown && _panel) {
        _panel->hide();
    }
}

void Sprite::_doShow() {
    if (_ensurePanel()) {
        _panel->show();
    }
}

void Sprite::_doHide() {
    if (_panel) {
        _panel->hide();
    }
}

SpriteGuiBase* Sprite::_readyPanel() {
    return _ensurePanel() ? _panel.get() : nullptr;
}

void Sprite::_updateRoll() {
    if (_ensurePanel()) {
        _panel->setViewOrientation(_viewTransform.orientation);
        _panel->updateViewTransform();
    }
}

}  // namespace orvex::app::api::gui
