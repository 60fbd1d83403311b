#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/AsyncComponentInitializer.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/label/LabelData.h"
#include "app/api/label/component/IPointLabelComponents.h"
#include "base/command/ICommand.h"

namespace orvex::geometry::label::policy {
class ILabelPolicy;
}

namespace orvex::app::api::label {

class Badge;
class IInternalGroup;

namespace animation {
class PointLabelMoveAt;
class PointLabelRotateAt;
class PointLabelScaleAt;
class PointLabelMoveOnPath;
class PointLabelMoveAndRotateOnPath;
}  // namespace animation

/// One point label of the host. Its layer builds it on the processing thread, and it binds what it
/// holds to the placement label once it is enabled; until then, and while a new look is being
/// built, calls record what they ask. Frame thread, but for `initialize`.
class PointLabel final : public ApiObjectBase<IPointLabel> {
public:
    /// `group` must outlive the label's use, or `release` it first.
    PointLabel(IAppEngine* engine, view::IRenderView* renderView, IInternalGroup* group,
               InternalPointLabelData record);
    ~PointLabel() override;

    /// Also lets go of a label that was never built: it then reaches no layer either.
    void release() override;

    /// Offers the label to placement, when it is shown, built, and `level` is high enough for it.
    void extractLabel(geometry::label::policy::ILabelPolicy& policy, std::int32_t level);

    void show() override;
    void hide() override;
    bool isShow() const override { return _shown; }

    void changeStyle(std::shared_ptr<style::IPointLabelStyle> style, bool transition) override;
    void changeTextAndStyle(const PointTextData& texts,
                            std::shared_ptr<style::IPointLabelStyle> style,
                            bool transition) override;
    const InternalPointLabelData& getLabelData() const override { return _record; }

    void setScore(std::int64_t score) override;
    std::int64_t getScore() const override { return _record.rank; }
    void setClickable(bool clickable) override;
    bool getClickable() const override { return _record.clickable; }

    std::shared_ptr<IBadge> addBadge(const BadgeData& data) override;
    void removeBadge(const std::string& id) override;
    void clearAllBadges() override;
    std::shared_ptr<IBadge> getBadge(const std::string& id) override;

    void showStyleBadge(const std::string& id) override;
    void hideStyleBadge(const std::string& id) override;
    void showAllStyleBadge() override;
    void hideAllStyleBadge() override;

    const std::string& getGroupId() const override { return _record.groupId; }
    bool isPlaceholder() const override { return !_engine || _released; }

    void setPosition(const math::Vector3d& position) override;
    const math::Vector3d& getPosition() const override { return _record.position; }
    void setOrientation(float radians) override;
    float getOrientation() const override { return _orientation; }
    void setScale(const math::Vector2f& scale) override;
    const math::Vector2f& getScale() const override { return _scale; }
    void setPixelOffset(const math::Vector2f& offset) override;
    const math::Vector2f& getPixelOffset() const override { return _pixelOffset; }
    void setAlpha(float alpha) override;
    float getAlpha() const override { return _alpha; }

    void moveOnPath(const animation::PathData& path) override;
    void moveAndRotateOnPath(const animation::PathData& path) override;
    void moveTo(const math::Vector3d& position, std::uint32_t milliseconds) override;
    void rotateTo(float radians, std::uint32_t milliseconds) override;
    void scaleTo(const math::Vector2f& scale, std::uint32_t milliseconds) override;

    void addPositionShareLabel(std::shared_ptr<IPointLabel> label) override;
    void removePositionShareLabel(const std::string& id) override;
    void addTransformShareLabel(std::shared_ptr<IPointLabel> label) override;
    void removeTransformShareLabel(const std::string& id) override;
    void addTransformShareShape(std::shared_ptr<shape::IShape> shape) override;
    void removeTransformShareShape(const std::string& id) override;
    bool leads(const IPointLabel& label) const override;

    // What the timed changes set: unlike the setters above, these stop none of them, and pass
    // what they set on to the followers.

    void setPositionFromAnimator(const math::Vector3d& position);
    void setOrientationFromAnimator(float radians);
    void setScaleFromAnimator(const math::Vector2f& scale);

    /// The components in place; null until built.
    const std::shared_ptr<component::IPointLabelComponents>& getComponents() const {
        return _components;
    }

private:
    using Components = component::IPointLabelComponents;

    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doRelease() override;

    std::shared_ptr<Components> _makeComponents(const InternalPointLabelData& record) const;
    void _bindComponents();
    void _startChange(InternalPointLabelData record, bool transition, std::string_view name);
    void _completeChange(const std::shared_ptr<Components>& components, bool transition,
                         std::uint32_t generation);
    /// Runs `action` on the components in place now, or on those of the latest change begun.
    void _onComponents(void (Components::*action)());
    void _onComponents(void (Components::*action)(const std::string&), const std::string& id);
    void _defer(base::command::Task task);
    geometry::label::IPointLabel* _placement() const;
    void _needDrawing() const;

    using Followers = std::map<std::string, std::shared_ptr<IPointLabel>>;

    /// Whether `label` may follow this one: it would close no ring of followers.
    bool _mayLead(const std::shared_ptr<IPointLabel>& label) const;

    InternalPointLabelData _record;  ///< As last asked for.
    std::unique_ptr<animation::PointLabelMoveAt> _moveAt;
    std::unique_ptr<animation::PointLabelRotateAt> _rotateAt;
    std::unique_ptr<animation::PointLabelScaleAt> _scaleAt;
    std::unique_ptr<animation::PointLabelMoveOnPath> _moveOnPath;
    std::unique_ptr<animation::PointLabelMoveAndRotateOnPath> _moveAndRotateOnPath;
    Followers _positionShareLabels;
    Followers _transformShareLabels;
    std::map<std::string, std::shared_ptr<shape::IShape>> _transformShareShapes;
    std::shared_ptr<Components> _components;
    std::map<std::string, std::shared_ptr<Badge>> _badges;
    /// By the generation of the components that they wait for. A generation that is never built,
    /// since a later change replaced it while it waited, hands its tasks on to the next one bound.
    std::map<std::uint32_t, std::vector<base::command::Task>> _deferred;
    IInternalGroup* _group;
    AsyncComponentInitializer<Components> _initializer;
    math::Vector2f _scale{1.0f, 1.0f};
    math::Vector2f _pixelOffset;
    float _orientation = 0.0f;
    float _alpha = 1.0f;
    std::uint32_t _generation = 0;       ///< Of the latest change begun.
    std::uint32_t _boundGeneration = 0;  ///< Of the components in place.
    bool _released = false;
    bool _shown = false;
    bool _scaleSet = false;
    bool _alphaSet = false;
};

}  // namespace orvex::app::api::label
