/*
 * Computes a view's centre and its area grown by margins, which is measured from the view's own
 * corner.
 */
#include "view/Viewport.h"

namespace orvex::view {

math::Vector2d Viewport::getCenter() const {
    // The factor 0.5 keeps half pixels: a width of 5 at x = 0 gives 2.5.
    return {_rectangle.x + _rectangle.width * 0.5, _rectangle.y + _rectangle.height * 0.5};
}

Viewport::Rectangle Viewport::getLocalMarginedViewport(int margin) const {
    return getLocalMarginedViewport(Margin(margin));
}

Viewport::Rectangle Viewport::getLocalMarginedViewport(const Margin& margin) const {
    // Margins of 10 around 100 by 50 give {-10, -10, 120, 70}, wherever the view lies.
    return {-margin.left, -margin.top, margin.left + _rectangle.width + margin.right,
            margin.top + _rectangle.height + margin.bottom};
}

Viewport::Edges Viewport::getLocalMarginedViewportEdges(int margin) const {
    return getLocalMarginedViewportEdges(Margin(margin));
}

Viewport::Edges Viewport::getLocalMarginedViewportEdges(const Margin& margin) const {
    const Rectangle area = getLocalMarginedViewport(margin);
    const double left = area.x;
    const double top = area.y;
    const double right = left + area.width;
    const double bottom = top + area.height;
    return {{{left, top}, {left, bottom}, {right, bottom}, {right, top}}};
}

}  // namespace orvex::view
