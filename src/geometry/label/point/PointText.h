#pragma once

#include "geometry/label/LabelTransform.h"
#include "geometry/label/TextBase.h"

namespace orvex::geometry::label {

/// The lines beside a point label's icon. They share one rectangle of an atlas, and one quad.
class PointText final : public TextBase<PointTransform, physics::chunk::PointLabelTextChunk> {
public:
    PointText(const view::IRenderView& view, const LabelPose& pose);

    /// Also returns to the first layout.
    void reset() override;
    void makeBound(const IIcon& icon) override;

    /// Text competes with just what is drawn of it.
    void makeCompetitionBound(float) override { _competitionBound() = _labelBound(); }

    /// The lines are centred, or flush with the icon where they stand left or right of it.
    void draw(image::ImageData* atlas, const base::toolkit::PointI& at) const override;
    std::function<void(image::ImageData*, const base::toolkit::PointI&)> makePainter()
        const override;
    int fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                     const math::Vector2f& texel) const override;
    std::uint32_t getCount() const override;

    /// Adds a line below the others. `lineSpacing` counts from the next line on. `premultiplied`
    /// tells whether the line's colours are premultiplied by their alpha already.
    void addImage(std::shared_ptr<image::ImageData> image, float lineSpacing,
                  bool premultiplied = false);

    void copyFrom(const PointText& other);

private:
    /// The block's top left corner relative to the anchor, at scale 1.
    math::Vector2f _getCorner(const IIcon& icon) const;
};

}  // namespace orvex::geometry::label
