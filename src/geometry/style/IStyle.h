#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"
#include "base/toolkit/Rectangle.h"
#include "geometry/style/StyleData.h"
#include "math/algebra/Vector2.h"

namespace orvex::geometry::style {

/// One style of a collection. Vertices carry its texture coordinates in place of colours and
/// widths; those are valid once the collection is built, and from then on any thread may read it.
class IStyle : public base::object::IObject {
public:
    /// Paints the style at `rect` of its collection's image and remembers the place.
    virtual void build(const std::shared_ptr<image::ImageData>& image,
                       const base::toolkit::RectangleI& rect) = 0;

    /// The extent in the collection's image. For a per-level style x counts columns.
    virtual math::Vector2f getSize() const = 0;

    /// The record of the lowest level.
    virtual const StyleData& getData() const = 0;
    /// The record of `level`. A per-level style throws `std::out_of_range` if it has none.
    virtual const StyleData& getData(std::int32_t level) const = 0;

    virtual bool isVisible() const = 0;
    virtual bool hasDash() const = 0;
    virtual bool hasStroke() const = 0;

    virtual const math::Vector2f& getLeftTopUv() const = 0;
    virtual const math::Vector2f& getRightBottomUv() const = 0;
    virtual const math::Vector2f& getCenterUv() const = 0;
};

namespace pattern {

/// A line pattern and its optional symbol, side by side in an atlas. Its v runs upwards: the
/// "left-top" coordinates hold the v of the image's bottom edge.
class IPattern : public IStyle {
public:
    /// Combines the pattern and the symbol. Call it before the atlas is built.
    virtual void makeImage() = 0;

    virtual const math::Vector2f& getSymbolLeftTopUv() const = 0;
    virtual const math::Vector2f& getSymbolRightBottomUv() const = 0;
    virtual const PatternData& getPatternData() const = 0;
};

}  // namespace pattern

}  // namespace orvex::geometry::style
