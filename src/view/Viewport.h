/*
 * Holds a view's rectangle and derives centre and margined areas from it on each call, so a new
 * rectangle needs no other update.
 */
#pragma once

#include "base/object/ObjectBase.h"
#include "view/IViewport.h"

namespace orvex::view {

class Viewport final : public base::object::ObjectBase<IViewport> {
public:
    const Rectangle& getRectangle() const override { return _rectangle; }
    math::Vector2d getCenter() const override;
    void setRectangle(const Rectangle& rectangle) override { _rectangle = rectangle; }
    Rectangle getLocalMarginedViewport(int margin) const override;
    Rectangle getLocalMarginedViewport(const Margin& margin) const override;
    Edges getLocalMarginedViewportEdges(int margin) const override;
    Edges getLocalMarginedViewportEdges(const Margin& margin) const override;

private:
    // Starts at one pixel, so the size is not zero before the first setRectangle.
    Rectangle _rectangle{0, 0, 1, 1};
};

}  // namespace orvex::view
