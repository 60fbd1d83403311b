/*
 * Switches the map's own label layers of a named view: whether they show, whether they can be
 * clicked, and their language and scale. Plain switches are posted straight to an engine method.
 * The two language methods also need the hosted view, because the supported languages are read
 * from its control data and not from the layer manager.
 */
#include "bridge/managers/MapSystemLayerManager.h"

#include <set>

#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "app/api/map/MapSystemLayerManager.h"

namespace orvex::bridge {

namespace {

using Layers = app::api::MapSystemLayerManager;

/// For a view that has a manager, and so a view manager.
const std::set<std::string>& LanguagesOf(const HostedView& view) {
    return view.engine.getViewManager(*view.renderView)->getViewControlData().languages;
}

}  // namespace

void MapSystemLayerManager::showTileLabelLayers(const std::string& viewName) {
    _post<Layers>(viewName, &Layers::setVisibleLabelLayers, true);
}

void MapSystemLayerManager::hideTileLabelLayers(const std::string& viewName) {
    _post<Layers>(viewName, &Layers::setVisibleLabelLayers, false);
}

void MapSystemLayerManager::setLabelLayersClickable(bool clickable, const std::string& viewName) {
    _post<Layers>(viewName, &Layers::setClickableLabelLayers, clickable);
}

std::vector<std::string> MapSystemLayerManager::getSupportedLanguages(const std::string& viewName) {
    return _query<Layers>(viewName, [](Layers&, const HostedView& view) {
        const auto& languages = LanguagesOf(view);
        // Parentheses matter here: they copy the range into a vector of strings, whereas braces
        // would make a vector of two iterators. The set makes the result sorted and free of
        // duplicates.
        return std::vector(languages.begin(), languages.end());
    });
}

void MapSystemLayerManager::setLabelLanguage(const std::string& language,
                                             const std::string& viewName) {
    _post<Layers>(viewName, [language](Layers& layers, const HostedView& view) {
        // The match is exact, so "EN" is not found in a set that holds "en". A language outside
        // the set leaves the labels as they are.
        if (LanguagesOf(view).contains(language)) {
            layers.setLabelLanguage(language);
        }
    });
}

void MapSystemLayerManager::setLabelScale(maps::PoiScaleType scale, const std::string& viewName) {
    // The scale crosses over by number, so both enums must list their scales with the same values.
    _post<Layers>(viewName, &Layers::setLabelScale, static_cast<Layers::LabelScale>(scale));
}

}  // namespace orvex::bridge
