#pragma once

#include "base/object/IObject.h"
#include "math/Fwd.h"

namespace orvex::view {

/// Turns taps and changes of focus into events of its view. Frame thread only.
class IRenderViewTouchManager : public base::object::IObject {
public:
    virtual void sendTapEvent(const math::Vector2f& point) = 0;

    /// Dispatches only when the focus really changes.
    virtual void setFocus(bool focused, const math::Vector2f& point) = 0;
    virtual bool isFocused() const = 0;
};

}  // namespace orvex::view
