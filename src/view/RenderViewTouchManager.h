/*
 * Sends the touch events of one view and remembers whether that view has the focus.
 */
#pragma once

#include "base/object/ObjectBase.h"
#include "view/IRenderViewTouchManager.h"

namespace orvex::view {

class IRenderView;

class RenderViewTouchManager final : public base::object::ObjectBase<IRenderViewTouchManager> {
public:
    explicit RenderViewTouchManager(IRenderView& view) : _view(view) {}

    void sendTapEvent(const math::Vector2f& point) override;
    void setFocus(bool focused, const math::Vector2f& point) override;
    bool isFocused() const override { return _focused; }

private:
    // Held by reference, so the view must stay alive while this object is used.
    IRenderView& _view;
    bool _focused = false;
};

}  // namespace orvex::view
