#pragma once

#include <span>

#include "geometry/label/LabelBase.h"
#include "geometry/label/polyline/PolylineIcon.h"
#include "geometry/label/polyline/PolylineText.h"

namespace orvex::geometry::label {

/// A road name. It appears at once, and only its exit is animated.
class PolylineLabel final : public LabelBase<IPolylineLabel, PolylineIcon, PolylineText> {
public:
    explicit PolylineLabel(const view::IRenderView& view) : LabelBase(view) {}

    void updateScreenPosition(const HeightParam& height) override;
    bool isInViewBound(const math::Vector2f& min, const math::Vector2f& max) const override;
    void skipEntrance() override {}
    void setEntrance(bool entrance) override { _entrance = entrance; }
    void updateViewScale() override {}
    std::shared_ptr<ILabel> getTransitionLabel() override;
    math::Vector2f getScaledPixelOffset() const override { return {}; }

    void bindStyleResult(const PolylineLabelStyleResult& result) override;
    float getPadding() const override { return _padding; }
    void setPadding(float padding) override { _padding = padding; }

    /// Sets the line, and puts the label in the middle of it.
    void makeLine(std::span<const math::Vector4d> points);

    /// The next number of a sequence that the whole process shares, from 1 on. Any thread.
    static std::int64_t _GetAutoRank();

private:
    float _padding = 0.0f;
    /// Made at the first exit: most labels never play one.
    std::shared_ptr<PolylineLabel> _transitionLabel;
};

}  // namespace orvex::geometry::label
