#pragma once

#include "base/object/ObjectBase.h"
#include "base/toolkit/Size.h"
#include "geometry/style/IStyle.h"

namespace orvex::geometry::style::pattern {

/// The size of the image that a pattern's `makeImage` makes of `data`: the pattern, a texel's gap
/// and the symbol side by side; zero where it has neither.
base::toolkit::SizeU combinedSize(const PatternData& data);

/// A pattern's place in an atlas: one texel of border, the pattern, a texel's gap, the symbol.
class PatternBase : public base::object::ObjectBase<IPattern> {
public:
    explicit PatternBase(PatternData patternData) : _patternData(std::move(patternData)) {}

    void makeImage() override;
    void build(const std::shared_ptr<image::ImageData>& atlas,
               const base::toolkit::RectangleI& rect) override;

    math::Vector2f getSize() const override { return _size; }
    const StyleData& getData() const override { return _data; }
    const StyleData& getData(std::int32_t /*level*/) const override { return _data; }
    bool isVisible() const override { return true; }
    bool hasDash() const override { return false; }
    bool hasStroke() const override { return false; }

    const math::Vector2f& getLeftTopUv() const override { return _leftTopUv; }
    const math::Vector2f& getRightBottomUv() const override { return _rightBottomUv; }
    const math::Vector2f& getCenterUv() const override { return _centerUv; }
    const math::Vector2f& getSymbolLeftTopUv() const override { return _symbolLeftTopUv; }
    const math::Vector2f& getSymbolRightBottomUv() const override { return _symbolRightBottomUv; }
    const PatternData& getPatternData() const override { return _patternData; }

private:
    StyleData _data;
    PatternData _patternData;
    math::Vector2f _size;
    math::Vector2f _leftTopUv;
    math::Vector2f _rightBottomUv;
    math::Vector2f _symbolLeftTopUv;
    math::Vector2f _symbolRightBottomUv;
    math::Vector2f _centerUv;
    std::shared_ptr<image::ImageData> _combined;
};

class Pattern final : public PatternBase {
public:
    using PatternBase::PatternBase;
};

/// A pattern without an image of its own; it paints nothing into an atlas.
class FlowPattern final : public PatternBase {
public:
    using PatternBase::PatternBase;

    void makeImage() override {}
};

}  // namespace orvex::geometry::style::pattern
