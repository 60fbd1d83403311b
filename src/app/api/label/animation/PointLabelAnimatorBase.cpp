/*
 * Holds the labels of an animator between runs and wraps the start and stop of a derived class
 * with showing, hiding and removing them. Labels can be added or cleared while `isStart()` is
 * false. A stop empties the list, so `_isValid` fails until labels are added again.
 */
#include "app/api/label/animation/PointLabelAnimatorBase.h"

#include "app/AppInfo.h"
#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/map/MapLabelManager.h"

namespace orvex::app::api::label::animation {

PointLabelAnimatorBase::PointLabelAnimatorBase(IAppEngine* engine, view::IRenderView* renderView,
                                               std::string id,
                                               const api::animation::InterpolationData& data,
                                               bool hideAtStop, bool removeAtStop)
    : AnimatorBase(engine, renderView, std::move(id), data),
      _hideAtStop(hideAtStop),
      _removeAtStop(removeAtStop) {}

void PointLabelAnimatorBase::addPointLabel(const std::shared_ptr<IPointLabel>& label) {
    if (isStart() || !label) {
        return;
    }
    // Appended before the hook runs, so that `_initializeLabel` finds it as the last of
    // `_getLabels()`.
    _labels.push_back(label);
    // What memory was too short to record of the label leaves it out, so that what each label's
    // animation keeps stays beside it.
    try {
        _initializeLabel(*label);
    } catch (...) {
        _labels.pop_back();
        throw;
    }
}

void PointLabelAnimatorBase::clearPointLabels() {
    if (isStart()) {
        return;
    }
    _labels.clear();
    _forgetLabels();
}

float PointLabelAnimatorBase::_displayScale() const {
    return _engine ? _engine->getAppInfo().deviceInfo.display.displayScale : 1.0f;
}

void PointLabelAnimatorBase::_doStart() {
    for (const auto& label : _labels) {
        if (!label->isPlaceholder()) {
            label->show();
        }
    }
    // Progress 0 goes onto the labels before `_start`, so the derived class starts from the
    // applied first state.
    _doUpdate(0.0f);
    _start();
}

void PointLabelAnimatorBase::_doStop() {
    // `_stop` comes first, while the labels and their records are both still there; the records
    // then go, and the labels stay for the two options below.
    _stop();
    _forgetLabels();
    if (_hideAtStop) {
        for (const auto& label : _labels) {
            if (!label->isPlaceholder()) {
                label->hide();
            }
        }
    }
    if (_removeAtStop && _engine && _renderView) {
        if (const auto manager = MapLabelManager::Get(_engine, _renderView)) {
            for (const auto& label : _labels) {
                if (label->isPlaceholder()) {
                    continue;
                }
                if (const auto group = manager->getGroup(label->getGroupId())) {
                    group->removeLabel(label->getId(), {});
                }
            }
        }
    }
    _labels.clear();
}

}  // namespace orvex::app::api::label::animation
