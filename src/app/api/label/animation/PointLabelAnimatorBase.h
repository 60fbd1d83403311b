#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/api/animation/AnimatorBase.h"
#include "app/api/label/animation/IPointLabelAnimator.h"

namespace orvex::app::api::label::animation {

/// What the animators of point labels share: the labels, in the order they were added, and what
/// happens to them at the stop. A member keeps its own records parallel to the labels. A label
/// whose layer has gone stands for nothing and is skipped. Frame thread only.
class PointLabelAnimatorBase : public api::animation::AnimatorBase<IPointLabelAnimator> {
public:
    PointLabelAnimatorBase(IAppEngine* engine, view::IRenderView* renderView, std::string id,
                           const api::animation::InterpolationData& data, bool hideAtStop,
                           bool removeAtStop);

    void addPointLabel(const std::shared_ptr<IPointLabel>& label) override;
    void clearPointLabels() override;

protected:
    using Labels = std::vector<std::shared_ptr<IPointLabel>>;

    /// Records what the member needs of a label that has just been appended.
    virtual void _initializeLabel(const IPointLabel& label) = 0;
    /// After the labels are shown and the first progress is applied.
    virtual void _start() = 0;
    /// Before the stop options apply.
    virtual void _stop() = 0;
    /// Drops the member's records, with the labels.
    virtual void _forgetLabels() = 0;

    const Labels& _getLabels() const { return _labels; }
    /// Viewport pixels to a screen unit.
    float _displayScale() const;

private:
    void _doStart() override;
    void _doStop() override;
    bool _isValid() const override { return !_labels.empty(); }

    Labels _labels;
    bool _hideAtStop;
    bool _removeAtStop;
};

}  // namespace orvex::app::api::label::animation
