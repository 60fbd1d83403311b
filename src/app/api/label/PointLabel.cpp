#include "app/api/label/PointLabel.h"

#include "app/IAppEngine.h"
#include "app/api/label/Badge.h"
#include "app/api/label/IInternalGroup.h"
#include "app/api/label/animation/PointLabelMotions.h"
#include "app/api/label/component/PointLabelComponents.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "app/api/shape/Shapes.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/IText.h"
#include "geometry/label/ITransform.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "geometry/style/ILabelStyleManager.h"
#include "math/algebra/EulerAngle.h"
#include "math/algebra/Quaternion.h"

namespace orvex::app::api::label {

namespace {

constexpr std::string_view kChangeStyle = "Change a point label style";
constexpr std::string_view kChangeText = "Change a point label text";

math::Quaternionf RotationOf(float orientation) {
    return math::Quaternionf(math::EulerAnglef(0.0f, 0.0f, orientation));
}

}  // namespace

PointLabel::PointLabel(IAppEngine* engine, view::IRenderView* renderView, IInternalGroup* group,
                       InternalPointLabelData record)
    : ApiObjectBase(engine, renderView, record.id),
      _record(std::move(record)),
      _group(group),
      _initializer(engine, renderView, _record.id) {
    // Made here, on the frame thread, from a copy: the build reads nothing that a setter writes.
    if (engine && renderView) {
        _components = _makeComponents(_record);
    }
    const auto ticker = group ? group->getMotionTicker() : nullptr;
    _moveAt = std::make_unique<animation::PointLabelMoveAt>(engine, renderView, this, ticker);
    _rotateAt = std::make_unique<animation::PointLabelRotateAt>(engine, renderView, this, ticker);
    _scaleAt = std::make_unique<animation::PointLabelScaleAt>(engine, renderView, this, ticker);
    _moveOnPath =
        std::make_unique<animation::PointLabelMoveOnPath>(engine, renderView, this, ticker);
    _moveAndRotateOnPath = std::make_unique<animation::PointLabelMoveAndRotateOnPath>(
        engine, renderView, this, ticker);
}

PointLabel::~PointLabel() {
    // Out of the ticker, whether or not the label was released.
    for (animation::PointLabelMotion* motion :
         {static_cast<animation::PointLabelMotion*>(_moveAt.get()),
          static_cast<animation::PointLabelMotion*>(_rotateAt.get()),
          static_cast<animation::PointLabelMotion*>(_scaleAt.get()),
          static_cast<animation::PointLabelMotion*>(_moveOnPath.get()),
          static_cast<animation::PointLabelMotion*>(_moveAndRotateOnPath.get())}) {
        motion->stop();
    }
}

std::shared_ptr<PointLabel::Components> PointLabel::_makeComponents(
    const InternalPointLabelData& record) const {
    const geometry::style::ILabelStyle* look = record.style ? record.style->getStyle() : nullptr;
    const auto& entries =
        record.style ? record.style->getDatas().styles : std::vector<style::PointLabelStyleData>{};
    if (look && look->getIndices().size() == 1 && !entries.empty() && entries.front().level == 0) {
        return std::make_shared<component::PointLabelComponents>(_engine, _renderView, _group,
                                                                 record);
    }
    return std::make_shared<component::PerLevelPointLabelComponents>(_engine, _renderView, _group,
                                                                     record);
}

void PointLabel::_doInitialize() {
    if (_components) {
        InitializeWhole(*_components);
    }
    InitializeWhole(*_moveAt);
    InitializeWhole(*_rotateAt);
    InitializeWhole(*_scaleAt);
    InitializeWhole(*_moveOnPath);
    InitializeWhole(*_moveAndRotateOnPath);
    InitializeWhole(_initializer);
}

void PointLabel::_doEnable() {
    _bindComponents();
    _moveAt->enable();
    _scaleAt->enable();
    _rotateAt->enable();
    _moveAndRotateOnPath->enable();
    _moveOnPath->enable();
    _initializer.enable();
}

void PointLabel::_doDisable() {
    _initializer.disable();
    _scaleAt->disable();
    _moveAt->disable();
    _rotateAt->disable();
    _moveAndRotateOnPath->disable();
    _moveOnPath->disable();
    if (_components) {
        _components->disable();
    }
    for (const auto& [id, badge] : _badges) {
        badge->disable();
    }
}

void PointLabel::release() {
    ApiObjectBase::release();
    // Here on the frame thread, which the host's calls write these on, also for a label whose
    // build failed: that released on the processing thread only what the build had made.
    _released = true;
    // A leader that goes lets its followers go.
    _transformShareLabels.clear();
    _positionShareLabels.clear();
    _transformShareShapes.clear();
    _deferred.clear();
    for (const auto& [id, badge] : _badges) {
        badge->release();
    }
    _badges.clear();
    // Whatever still holds the label reaches no layer through it.
    _group = nullptr;
    _record.groupId.clear();
}

void PointLabel::_doRelease() {
    _initializer.release();
    _scaleAt->release();
    _moveAt->release();
    _rotateAt->release();
    _moveOnPath->release();
    _moveAndRotateOnPath->release();
    if (_components) {
        _components->release();
    }
}

geometry::label::IPointLabel* PointLabel::_placement() const {
    return isEnable() && _components ? _components->getLabel().get() : nullptr;
}

void PointLabel::_needDrawing() const {
    if (_engine) {
        _engine->needDrawing();
    }
}

void PointLabel::_bindComponents() {
    if (!_components) {
        return;
    }
    _components->enable();
    if (geometry::label::IPointLabel* label = _components->getLabel().get()) {
        label->setPosition(_record.position.xy());
        label->setHeight(static_cast<float>(_record.position.z));
        geometry::label::IIcon& icon = *label->getIcon();
        if (_scaleSet) {
            icon.getTransform()->setScale(_scale);
        }
        if (_alphaSet) {
            icon.setAlpha(_alpha);
            label->getText()->setAlpha(_alpha);
        }
        label->setScore(_record.rank);
        label->setClickable(_record.clickable);
        icon.getTransform()->setRotation(RotationOf(_orientation));
        label->setPixelOffset(_pixelOffset);
        for (const auto& [id, badge] : _badges) {
            badge->setParentLabel(label);
            badge->enable();
        }
        if (_record.transform.isDecal()) {
            icon.setDecal(true);
        }
    }
    // A look whose build failed draws nothing, but takes every call, and a change rebuilds it.
    const auto due = _deferred.upper_bound(_boundGeneration);
    std::vector<std::vector<base::command::Task>> waiting;
    for (auto it = _deferred.begin(); it != due; ++it) {
        waiting.push_back(std::move(it->second));
    }
    _deferred.erase(_deferred.begin(), due);
    for (const auto& tasks : waiting) {
        for (const auto& task : tasks) {
            task();
        }
    }
    _needDrawing();
}

void PointLabel::extractLabel(geometry::label::policy::ILabelPolicy& policy, std::int32_t level) {
    if (!_shown || !isEnable() || !_components || _components->getMinLevel() > level) {
        return;
    }
    if (const auto& label = _components->getDrawableLabel()) {
        policy.addLabel(label);
    }
}

void PointLabel::show() {
    if (isPlaceholder()) {
        return;
    }
    if (std::exchange(_shown, true)) {
        return;
    }
    if (isEnable() && _components) {
        _components->setFirstEntrance();
        _needDrawing();
    }
}

void PointLabel::hide() {
    if (isPlaceholder()) {
        return;
    }
    if (!std::exchange(_shown, false)) {
        return;
    }
    if (isEnable() && _components && _group) {
        if (const auto& label = _components->getLabel()) {
            if (auto* policy = _group->getInternalPolicy()) {
                policy->addExitLabel(label);
            }
        }
        _needDrawing();
    }
}

void PointLabel::setPosition(const math::Vector3d& position) {
    if (isPlaceholder()) {
        return;
    }
    _moveAt->stop();
    _moveOnPath->stop();
    _moveAndRotateOnPath->stop();
    setPositionFromAnimator(position);
}

void PointLabel::setPositionFromAnimator(const math::Vector3d& position) {
    if (isPlaceholder()) {
        return;
    }
    _record.position = position;
    if (auto* label = _placement()) {
        label->setPosition(position.xy());
        label->setHeight(static_cast<float>(position.z));
        _needDrawing();
    }
    // Copies: a follower's own calls may change what this label holds.
    for (const auto& followers : {_transformShareLabels, _positionShareLabels}) {
        for (const auto& [id, follower] : followers) {
            follower->setPosition(position);
        }
    }
    for (const auto& [id, shape] : std::map(_transformShareShapes)) {
        shape->setPosition(position);
    }
}

void PointLabel::setOrientationFromAnimator(float radians) {
    if (isPlaceholder()) {
        return;
    }
    _orientation = radians;
    if (auto* label = _placement()) {
        label->getIcon()->getTransform()->setRotation(RotationOf(radians));
        _needDrawing();
    }
    for (const auto& [id, follower] : Followers(_transformShareLabels)) {
        follower->setOrientation(radians);
    }
    const math::Quaterniond turn(math::EulerAngled(0.0, 0.0, static_cast<double>(radians)));
    for (const auto& [id, shape] : std::map(_transformShareShapes)) {
        shape->setOrientation(turn);
    }
}

void PointLabel::setOrientation(float radians) {
    if (isPlaceholder()) {
        return;
    }
    _rotateAt->stop();
    _moveAndRotateOnPath->stop();
    _orientation = radians;
    if (auto* label = _placement()) {
        label->getIcon()->getTransform()->setRotation(RotationOf(radians));
        _needDrawing();
    }
}

void PointLabel::setScale(const math::Vector2f& scale) {
    if (isPlaceholder()) {
        return;
    }
    _scaleAt->stop();
    setScaleFromAnimator(scale);
}

void PointLabel::setScaleFromAnimator(const math::Vector2f& scale) {
    if (isPlaceholder()) {
        return;
    }
    _scale = scale;
    _scaleSet = true;
    if (auto* label = _placement()) {
        label->getIcon()->getTransform()->setScale(scale);
        _needDrawing();
    }
}

void PointLabel::setAlpha(float alpha) {
    if (isPlaceholder()) {
        return;
    }
    _alpha = alpha;
    _alphaSet = true;
    if (auto* label = _placement()) {
        label->getIcon()->setAlpha(alpha);
        label->getText()->setAlpha(alpha);
        _needDrawing();
    }
}

// Timed changes.

void PointLabel::moveOnPath(const animation::PathData& path) {
    // A path without points has nowhere to go; whatever runs goes on.
    if (isPlaceholder() || path.points.empty()) {
        return;
    }
    _moveAndRotateOnPath->stop();
    _moveAt->stop();
    _moveOnPath->moveOnPath(path);
}

void PointLabel::moveAndRotateOnPath(const animation::PathData& path) {
    if (isPlaceholder() || path.points.empty()) {
        return;
    }
    _moveOnPath->stop();
    _moveAt->stop();
    _rotateAt->stop();
    _moveAndRotateOnPath->moveOnPath(path);
}

void PointLabel::moveTo(const math::Vector3d& position, std::uint32_t milliseconds) {
    if (isPlaceholder()) {
        return;
    }
    _moveOnPath->stop();
    _moveAndRotateOnPath->stop();
    _moveAt->moveAt(position, milliseconds);
}

void PointLabel::rotateTo(float radians, std::uint32_t milliseconds) {
    if (isPlaceholder()) {
        return;
    }
    _moveAndRotateOnPath->stop();
    _rotateAt->rotateAt(radians, milliseconds);
}

void PointLabel::scaleTo(const math::Vector2f& scale, std::uint32_t milliseconds) {
    if (isPlaceholder()) {
        return;
    }
    _scaleAt->scaleAt(scale, milliseconds);
}

// Followers.

bool PointLabel::leads(const IPointLabel& label) const {
    if (&label == this) {
        return true;
    }
    for (const auto* followers : {&_positionShareLabels, &_transformShareLabels}) {
        for (const auto& [id, follower] : *followers) {
            if (follower->leads(label)) {
                return true;
            }
        }
    }
    return false;
}

bool PointLabel::_mayLead(const std::shared_ptr<IPointLabel>& label) const {
    // A ring would pass each position round it for ever.
    return label && !isPlaceholder() && !label->leads(*this);
}

void PointLabel::addPositionShareLabel(std::shared_ptr<IPointLabel> label) {
    if (_mayLead(label)) {
        const std::string id = label->getId();
        _positionShareLabels.insert_or_assign(id, std::move(label));
    }
}

void PointLabel::removePositionShareLabel(const std::string& id) {
    _positionShareLabels.erase(id);
}

void PointLabel::addTransformShareLabel(std::shared_ptr<IPointLabel> label) {
    if (_mayLead(label)) {
        const std::string id = label->getId();
        _transformShareLabels.insert_or_assign(id, std::move(label));
    }
}

void PointLabel::removeTransformShareLabel(const std::string& id) {
    _transformShareLabels.erase(id);
}

void PointLabel::addTransformShareShape(std::shared_ptr<shape::IShape> shape) {
    if (shape && !isPlaceholder()) {
        const std::string id = shape->getId();
        _transformShareShapes.insert_or_assign(id, std::move(shape));
    }
}

void PointLabel::removeTransformShareShape(const std::string& id) {
    _transformShareShapes.erase(id);
}

void PointLabel::setPixelOffset(const math::Vector2f& offset) {
    if (isPlaceholder()) {
        return;
    }
    _pixelOffset = offset;
    if (auto* label = _placement()) {
        label->setPixelOffset(offset);
        _needDrawing();
    }
}

void PointLabel::setScore(std::int64_t score) {
    if (isPlaceholder()) {
        return;
    }
    _record.rank = score;
    if (auto* label = _placement()) {
        label->setScore(score);
        _needDrawing();
    }
}

void PointLabel::setClickable(bool clickable) {
    if (isPlaceholder()) {
        return;
    }
    _record.clickable = clickable;
    if (auto* label = _placement()) {
        label->setClickable(clickable);
    }
}

void PointLabel::changeStyle(std::shared_ptr<style::IPointLabelStyle> style, bool transition) {
    InternalPointLabelData record = _record;
    record.style = std::move(style);
    _startChange(std::move(record), transition, kChangeStyle);
}

void PointLabel::changeTextAndStyle(const PointTextData& texts,
                                    std::shared_ptr<style::IPointLabelStyle> style,
                                    bool transition) {
    InternalPointLabelData record = _record;
    record.texts = texts;
    record.style = std::move(style);
    _startChange(std::move(record), transition, kChangeText);
}

void PointLabel::_startChange(InternalPointLabelData record, bool transition,
                              std::string_view name) {
    if (isPlaceholder()) {
        return;
    }
    // A later change starts from this one, so that text and style changes made together both hold.
    _record.style = record.style;
    _record.texts = record.texts;
    auto components = _makeComponents(record);
    const std::uint32_t generation = ++_generation;
    _initializer.initializeComponent(
        components,
        [this, components, transition, generation] {
            _completeChange(components, transition, generation);
        },
        name);
}

void PointLabel::_completeChange(const std::shared_ptr<Components>& components, bool transition,
                                 std::uint32_t generation) {
    disable();
    if (_components) {
        components->inheritProperties(*_components);
        _components->release();
    }
    _components = components;
    _boundGeneration = generation;
    enable();
    if (const auto& label = _components->getLabel()) {
        label->setEntrance(true);
        if (!transition) {
            label->skipEntrance();
        }
    }
}

void PointLabel::_defer(base::command::Task task) {
    _deferred[_generation].push_back(std::move(task));
}

void PointLabel::_onComponents(void (Components::*action)()) {
    if (isPlaceholder()) {
        return;
    }
    if (isEnable() && !_initializer.isBuilding() && _components) {
        ((*_components).*action)();
        return;
    }
    _defer([this, action] {
        if (_components) {
            ((*_components).*action)();
        }
    });
}

void PointLabel::_onComponents(void (Components::*action)(const std::string&),
                               const std::string& id) {
    if (isPlaceholder()) {
        return;
    }
    if (isEnable() && !_initializer.isBuilding() && _components) {
        ((*_components).*action)(id);
        return;
    }
    _defer([this, action, id] {
        if (_components) {
            ((*_components).*action)(id);
        }
    });
}

void PointLabel::showStyleBadge(const std::string& id) {
    _onComponents(&Components::showBadge, id);
}

void PointLabel::hideStyleBadge(const std::string& id) {
    _onComponents(&Components::hideBadge, id);
}

void PointLabel::showAllStyleBadge() {
    _onComponents(&Components::showAllBadge);
}

void PointLabel::hideAllStyleBadge() {
    _onComponents(&Components::hideAllBadge);
}

std::shared_ptr<IBadge> PointLabel::addBadge(const BadgeData& data) {
    if (const auto found = _badges.find(data.id); found != _badges.end()) {
        return found->second;
    }
    if (isPlaceholder()) {
        return Badge::GetNullBadge();
    }
    auto badge = std::make_shared<Badge>(_engine, _renderView, data, BadgeDynamicTextData{});
    if (!InitializeHolds(*badge)) {
        return Badge::GetNullBadge();  // The id stays free: the next call makes it again.
    }
    _badges.emplace(data.id, badge);
    if (auto* label = _placement()) {
        badge->setParentLabel(label);
        badge->enable();
    }
    return badge;
}

void PointLabel::removeBadge(const std::string& id) {
    if (const auto found = _badges.find(id); found != _badges.end()) {
        found->second->release();
        _badges.erase(found);
    }
}

void PointLabel::clearAllBadges() {
    for (const auto& [id, badge] : _badges) {
        badge->release();
    }
    _badges.clear();
}

std::shared_ptr<IBadge> PointLabel::getBadge(const std::string& id) {
    const auto found = _badges.find(id);
    return found != _badges.end() ? found->second : Badge::GetNullBadge();
}

}  // namespace orvex::app::api::label
