/*
 * Turns calls on one wave text into bridge calls on the label manager, naming the text by item ID,
 * layer ID and view name. Nothing about its style or visibility is remembered here, so every call
 * looks up the view and the manager again through _bridge() and sends nothing where either is
 * missing.
 */
#include <orvex/maps/ViewBase.h>
#include <orvex/maps/WaveText.h>

#include "public_api/values/ShortOfMemory.h"
#include "public_api/values/protocols/MapLabelManagerProtocol.h"

namespace orvex::maps {

WaveText::WaveText(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view)
    : _view(view), _itemID(std::move(itemID)), _layerID(std::move(layerID)) {}

std::optional<WaveText::Bridge> WaveText::_bridge() const {
    // The lock lasts for this call only. The Bridge carries out the manager and the view's name,
    // not the view, so holding one does not keep the view alive.
    const auto view = _view.lock();
    if (!view || !view->engineInterface()) {
        return std::nullopt;
    }
    auto manager = view->engineInterface()->fetch<bridge::MapLabelManagerProtocol>();
    if (!manager) {
        return std::nullopt;
    }
    return Bridge{std::move(manager), view->viewName()};
}

void WaveText::show() {
    detail::DoOrDrop("WaveText::show", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->showWaveTexts({_itemID}, _layerID, bridge->viewName);
        }
    });
}

void WaveText::hide() {
    detail::DoOrDrop("WaveText::hide", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->hideWaveTexts({_itemID}, _layerID, bridge->viewName);
        }
    });
}

void WaveText::changeStyle(const std::string& styleID, bool /*enableTransition*/) {
    detail::DoOrDrop("WaveText::changeStyle", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->changeWaveTextStyle(_itemID, _layerID, styleID, bridge->viewName);
        }
    });
}

void WaveText::changeTextAndStyle(const std::string& text, const std::string& styleID) {
    detail::DoOrDrop("WaveText::changeTextAndStyle", [&] {
        if (const auto bridge = _bridge()) {
            bridge->manager->changeWaveTextData(text, styleID, _layerID, _itemID, bridge->viewName);
        }
    });
}

bool WaveText::isShow() const {
    return detail::AnswerOr(
        "WaveText::isShow",
        [&]() -> bool {
            const auto bridge = _bridge();
            // The test of bridge comes first, so a missing view or manager answers false, just as
            // a hidden text does.
            return bridge &&
                   bridge->manager->getWaveTextIsShow(_itemID, _layerID, bridge->viewName);
        },
        bool());
}

}  // namespace orvex::maps
