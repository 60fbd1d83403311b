/*
 * Keeps styles sets by name beside one fallback set, which lookups of unknown names give.
 * `initialize()` makes the fallback and also registers it under `kDefaultName`; `release()` and
 * `clear()` release sets with the view's graphics device.
 */
#include "geometry/style/StyleManager.h"

#include "geometry/style/StyleFactory.h"
#include "view/IRenderView.h"

namespace orvex::geometry::style {

void StyleManager::initialize() {
    const auto set = factory::StyleFactory::CreateStylesSet();
    set->initialize();
    set->setName(kDefaultName);
    _sets.exchangeFallback(set);
    addStylesSet(set);
}

void StyleManager::release() {
    clear();
    // The swap with null empties the fallback, so a second `release()` skips this step.
    if (const auto set = _sets.exchangeFallback(nullptr)) {
        _releaseSet(*set);
    }
}

void StyleManager::addStylesSet(std::shared_ptr<IStylesSet> set) {
    _sets.add(set);
}

void StyleManager::removeStylesSet(const std::string& name) {
    _sets.remove(name);
}

void StyleManager::removeStylesSet(const std::shared_ptr<IStylesSet>& set) {
    // The name decides, not the pointer; `set` must not be null.
    _sets.remove(set->getName());
}

std::shared_ptr<IStylesSet> StyleManager::getStylesSet(const std::string& name) const {
    return _sets.findOrFallback(name);
}

std::shared_ptr<IStylesSet> StyleManager::getDefaultStylesSet() const {
    return _sets.getFallback();
}

void StyleManager::clear() {
    for (const auto& [name, set] : _sets.takeAll()) {
        _releaseSet(*set);
    }
}

void StyleManager::_releaseSet(IStylesSet& set) const {
    set.release(_view->getGraphicsDevice());
}

}  // namespace orvex::geometry::style
