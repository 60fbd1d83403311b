#pragma once

#include <array>

#include "base/object/IObject.h"
#include "base/toolkit/Margin.h"
#include "base/toolkit/Rectangle.h"
#include "math/algebra/Vector2.h"

namespace orvex::view {

/// A rectangle of pixels, y down. "Local" means measured from its own top left corner.
class IViewport : public base::object::IObject {
public:
    using Rectangle = base::toolkit::RectangleI;
    using Margin = base::toolkit::MarginI;

    /// Top left, bottom left, bottom right, top right.
    using Edges = std::array<math::Vector2d, 4>;

    virtual const Rectangle& getRectangle() const = 0;
    virtual math::Vector2d getCenter() const = 0;
    virtual void setRectangle(const Rectangle& rectangle) = 0;

    /// The local rectangle, grown by the margin.
    virtual Rectangle getLocalMarginedViewport(int margin) const = 0;
    virtual Rectangle getLocalMarginedViewport(const Margin& margin) const = 0;
    virtual Edges getLocalMarginedViewportEdges(int margin) const = 0;
    virtual Edges getLocalMarginedViewportEdges(const Margin& margin) const = 0;
};

}  // namespace orvex::view
