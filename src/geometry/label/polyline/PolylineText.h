#pragma once

#include "geometry/label/LabelTransform.h"
#include "geometry/label/TextBase.h"

namespace orvex::geometry::label {

/// Fills the text's place in a label along a line, so that policies can treat all labels alike. It
/// keeps what it is told, and shows nothing: the glyphs belong to the icon.
class PolylineText final : public TextBase<PolylineTransform, physics::chunk::PolylineLabelChunk> {
public:
    using TextBase::TextBase;

    void makeBound(const IIcon&) override {}
    void makeCompetitionBound(float) override {}
    void draw(image::ImageData*, const base::toolkit::PointI&) const override {}
    std::function<void(image::ImageData*, const base::toolkit::PointI&)> makePainter()
        const override {
        return [](image::ImageData*, const base::toolkit::PointI&) {};
    }
    int fillVertices(base::container::ByteArray*, const base::toolkit::PointI&,
                     const math::Vector2f&) const override {
        return 0;
    }
    std::uint32_t getCount() const override { return 0; }

    void addImage(std::shared_ptr<image::ImageData> image) {
        TextBlock& block = _replaceBlock();
        block.images.push_back(std::move(image));
        block.lineSpacings.push_back(1.0f);
    }
};

}  // namespace orvex::geometry::label
