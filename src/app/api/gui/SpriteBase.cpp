/*
 * Implements the state handling that the screen items share, leaving the drawing to hooks and to
 * the panel from `_readyPanel`. Setters store their value first and touch the panel only while the
 * item is enabled. `_shown` records what the caller asked for, apart from the enabled state, and
 * is cleared again when an enabled item fails to show.
 */
#include "app/api/gui/SpriteBase.h"
#include "app/IAppEngine.h"

#include <exception>

#include "app/api/gui/Compass.h"
#include "app/api/gui/GuiLayerBase.h"
#include "app/api/gui/Logo.h"
#include "app/api/gui/ScaleBar.h"
#include "app/api/gui/Sprite.h"
#include "common/Log.h"
#include "math/algebra/EulerAngle.h"

namespace orvex::app::api::gui {

template <class I>
bool SpriteBase<I>::_hasSceneLayer() const {
    return _layer && _layer->getLayer();
}

template <class I>
void SpriteBase<I>::show() {
    if (_shown || !_hasSceneLayer()) {
        return;
    }
    // Set before the enabled test, so that a `show` on a disabled item is remembered.
    _shown = true;
    if (!isEnable()) {
        return;
    }
    // Kept shown only once its panel is, listeners and all: where memory ran short on the way,
    // what was put in place is taken back, and the next `show` does it all again.
    try {
        // `setZOrder` on a hidden item only stores the value, so it is passed on here, before the
        // panel appears.
        _doChangeZOrder();
        _doShow();
    } catch (...) {
        _takeBackShowing();
        throw;
    }
    // The hooks can also fail without throwing, by leaving no panel or one that is not shown.
    if (SpriteGuiBase* panel = _readyPanel(); !panel || !panel->isShow()) {
        _takeBackShowing();
    }
}

// Runs inside the handler in `show`, so errors from `_doHide` are logged and swallowed here, and
// the first exception is the one rethrown.
template <class I>
void SpriteBase<I>::_takeBackShowing() noexcept {
    _shown = false;
    try {
        _doHide();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "%s could not be taken back: %s", getId().c_str(),
                          error.what());
    } catch (...) {
        common::log2Error(common::kCoreTag, "%s could not be taken back", getId().c_str());
    }
}

template <class I>
void SpriteBase<I>::hide() {
    if (!_shown || !_hasSceneLayer()) {
        return;
    }
    // Cleared even while disabled, so that a later enable does not bring the item back.
    _shown = false;
    if (isEnable()) {
        _doHide();
    }
}

template <class I>
void SpriteBase<I>::setViewOrigin(const LayoutInfo& origin) {
    _viewTransform.positionOrigin = origin;
    if (isEnable()) {
        _updateOrigin();
    }
}

template <class I>
void SpriteBase<I>::setViewPosition(const math::Vector2f& position) {
    _viewTransform.position = position;
    if (isEnable()) {
        _updatePosition();
    }
}

template <class I>
void SpriteBase<I>::setViewOrientation(float angle) {
    // Only the third Euler angle is set, so the orientation is a pure roll; it replaces the
    // previous one and does not add to it.
    _viewTransform.orientation = math::EulerAnglef(0.0f, 0.0f, angle).toQuaternion();
    if (isEnable()) {
        _updateRoll();
    }
}

template <class I>
void SpriteBase<I>::setZOrder(int zOrder) {
    _zOrder = zOrder;
    if (isEnable() && _shown) {
        _doChangeZOrder();
    }
}

template <class I>
void SpriteBase<I>::_doChangeZOrder() {
    if (auto* panel = _readyPanel()) {
        panel->setZOrder(_zOrder);
    }
}

template <class I>
void SpriteBase<I>::_updatePosition() {
    if (auto* panel = _readyPanel()) {
        panel->setViewPosition(_viewTransform.position);
        panel->updateViewTransform();
    }
}

template <class I>
void SpriteBase<I>::_updateOrigin() {
    if (auto* panel = _readyPanel()) {
        panel->setViewPositionOrigin(_viewTransform.positionOrigin);
        panel->updateViewTransform();
    }
}

// The member templates are defined in this source file, so an item with another interface needs
// its own instantiation here to link.
template class SpriteBase<ISprite>;
template class SpriteBase<ICompass>;
template class SpriteBase<IScaleBar>;
template class SpriteBase<ILogo>;

}  // namespace orvex::app::api::gui
