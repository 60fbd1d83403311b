#include "app/api/shape/animation/ShapeAnimatorTable.h"

#include <utility>

#include "app/api/shape/animation/CircleWaveShapeAnimator.h"

namespace orvex::app::api::shape::animation {

ShapeAnimatorTable::ShapeAnimatorTable() = default;
ShapeAnimatorTable::~ShapeAnimatorTable() = default;

void ShapeAnimatorTable::initialize(IAppEngine* engine, view::IRenderView* renderView) {
    _nullAnimator = std::make_shared<NullShapeAnimator>(engine, renderView);
    InitializeWhole(*_nullAnimator);
    _nullAnimator->enable();
}

void ShapeAnimatorTable::release() {
    clearAllAnimators();
    if (_nullAnimator) {
        std::exchange(_nullAnimator, nullptr)->release();
    }
}

std::shared_ptr<IShapeAnimator> ShapeAnimatorTable::addCircleWaveAnimator(
    IAppEngine* engine, view::IRenderView* renderView, const PerLevelCircleWaveDatas& data) {
    // Only the id is compared: other waves under a held id are dropped, so a changed animation
    // needs removeAnimator first.
    if (const auto held = _animators.find(data.id); held != _animators.end()) {
        return held->second;
    }
    if (!_nullAnimator) {
        return nullptr;  // Released.
    }
    if (data.datas.empty()) {
        return _nullAnimator;  // No wave to play: the id stays free.
    }
    auto animator = std::make_shared<CircleWaveShapeAnimator>(engine, renderView, data);
    // The id stays free where it cannot be made whole: the next call makes it again.
    if (!MakeAndKeep(animator, _animators, data.id)) {
        return _nullAnimator;
    }
    return animator;
}

std::shared_ptr<IShapeAnimator> ShapeAnimatorTable::getAnimator(const std::string& id) const {
    if (const auto found = _animators.find(id); found != _animators.end()) {
        return found->second;
    }
    return _nullAnimator;
}

void ShapeAnimatorTable::removeAnimator(const std::string& id) {
    const auto found = _animators.find(id);
    if (found == _animators.end()) {
        return;
    }
    // This copy keeps the animator alive past the erase, and the table no longer lists it while
    // its release runs.
    const auto animator = found->second;
    _animators.erase(found);
    animator->release();
}

void ShapeAnimatorTable::clearAllAnimators() {
    // The map is emptied before the first release, so a call back into the table meanwhile finds
    // none of these ids.
    for (const auto& [id, animator] : std::exchange(_animators, {})) {
        animator->release();
    }
}

}  // namespace orvex::app::api::shape::animation
