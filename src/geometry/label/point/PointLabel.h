#pragma once

#include "geometry/label/LabelBase.h"
#include "geometry/label/point/PointIcon.h"
#include "geometry/label/point/PointText.h"

namespace orvex::geometry::label {

class PointLabel final : public LabelBase<IPointLabel, PointIcon, PointText> {
public:
    explicit PointLabel(const view::IRenderView& view) : LabelBase(view) {}

    void updateScreenPosition(const HeightParam& height) override;
    bool isInViewBound(const math::Vector2f& min, const math::Vector2f& max) const override;
    void skipEntrance() override;
    void setEntrance(bool entrance) override;
    void updateViewScale() override;
    std::shared_ptr<ILabel> getTransitionLabel() override;
    // Follows the label's own scale but not the tilt of the camera, which enters viewScale alone.
    math::Vector2f getScaledPixelOffset() const override { return _pose.pixelOffset * _pose.scale; }

    void bindStyleResult(const PointLabelStyleResult& result, EntranceTransition entrance) override;
    // viewScale takes the new value in at the next updateViewScale.
    void setScale(float scale) override { _pose.scale = scale; }

private:
    void _bindIcon(const PointLabelStyleResult& result);
    void _bindText(const PointLabelStyleResult& result);
    void _startEntrance(const ILabelPart& part);

    /// Made at the first exit: most labels never play one.
    std::shared_ptr<PointLabel> _transitionLabel;
};

}  // namespace orvex::geometry::label
