/*
 * Drives an animator of POIs through the label manager of the view's bridge, which also answers
 * whether the animator is running. Each call finds the manager afresh, then sends the animator's
 * ID and the view's name, with POIs given as pairs of layer ID and item ID. A stop comes back
 * through the completion given to startAnimator, which runs the callback set here.
 */
#include <orvex/maps/Animator.h>
#include <orvex/maps/Poi.h>
#include <orvex/maps/ViewBase.h>

#include "public_api/animation/AnimatorBridge.h"
#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

namespace {

using Protocol = bridge::MapLabelManagerProtocol;

// Each key pairs the layer's ID with the item's, layer first. Null entries are skipped, so two
// POIs and a null give two keys.
std::vector<Protocol::PoiKey> KeysOf(const std::vector<std::shared_ptr<Poi>>& pois) {
    std::vector<Protocol::PoiKey> keys;
    keys.reserve(pois.size());
    for (const auto& poi : pois) {
        if (poi) {
            keys.push_back({poi->layerID(), poi->itemID()});
        }
    }
    return keys;
}

}  // namespace

PoiAnimator::PoiAnimator(const std::shared_ptr<ViewBase>& view, std::string animatorID)
    : _view(view), _animatorID(std::move(animatorID)) {}

void PoiAnimator::start() {
    detail::DoOrDrop("PoiAnimator::start", [&] {
        if (const auto bridge = AnimatorBridge<Protocol>::Of(_view)) {
            bridge->manager->startAnimator(
                _animatorID, bridge->viewName,
                StopCompletion(weak_from_this(), &PoiAnimator::_callback));
        }
    });
}

void PoiAnimator::stop() {
    detail::DoOrDrop("PoiAnimator::stop", [&] {
        if (const auto bridge = AnimatorBridge<Protocol>::Of(_view)) {
            bridge->manager->stopAnimator(_animatorID, bridge->viewName);
        }
    });
}

void PoiAnimator::setStopCallback(StopCallback callback) {
    _callback = std::move(callback);
}

void PoiAnimator::addPoi(const std::shared_ptr<Poi>& poi) {
    // The one-element vector is built inside this guard, since its allocation comes before the
    // guard in addPois is entered.
    detail::DoOrDrop("PoiAnimator::addPoi", [&] { addPois({poi}); });
}

void PoiAnimator::addPois(const std::vector<std::shared_ptr<Poi>>& pois) {
    detail::DoOrDrop("PoiAnimator::addPois", [&] {
        if (const auto bridge = AnimatorBridge<Protocol>::Of(_view)) {
            bridge->manager->addPois(KeysOf(pois), _animatorID, bridge->viewName);
        }
    });
}

void PoiAnimator::clearAllPois() {
    detail::DoOrDrop("PoiAnimator::clearAllPois", [&] {
        if (const auto bridge = AnimatorBridge<Protocol>::Of(_view)) {
            bridge->manager->clearAllPoisInAnimator(_animatorID, bridge->viewName);
        }
    });
}

bool PoiAnimator::isStart() const {
    return detail::AnswerOr(
        "PoiAnimator::isStart",
        [&]() -> bool {
            const auto bridge = AnimatorBridge<Protocol>::Of(_view);
            // The optional is tested first: without a manager there is nothing to dereference, and
            // the answer is false.
            return bridge && bridge->manager->getIsStartAnimator(_animatorID, bridge->viewName);
        },
        bool());
}

}  // namespace orvex::maps
