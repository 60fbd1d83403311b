/*
 * Keeps label styles on two levels, collections in a set and sets in a manager, each in a registry
 * whose fallback answers for unknown names. `initialize` puts the fallback in place on either
 * level, so it has to come before the lookups.
 */
#include "geometry/style/LabelStyleManager.h"

#include "geometry/raster/IconManager.h"
#include "geometry/style/LabelStyleFactory.h"

namespace orvex::geometry::style {

using factory::LabelStyleFactory;

void LabelStylesSet::addStyles(std::shared_ptr<ILabelStyles> styles) {
    _collections.add(styles);
}

std::shared_ptr<ILabelStyles> LabelStylesSet::getStyles(const std::string& name) const {
    return _collections.findOrFallback(name);
}

void LabelStylesSet::initialize() {
    // The fallback is held apart from the named collections, which is why `release` can take all
    // of those and leave it.
    _collections.exchangeFallback(LabelStyleFactory::CreateStyles(kDefaultName));
    _iconManager = std::make_shared<raster::IconManager>();
    _iconManager->initialize();
    _valid = true;
}

void LabelStylesSet::release() {
    _valid = false;
    _collections.takeAll();
}

void LabelStyleManager::initialize() {
    const auto set = LabelStyleFactory::CreateStylesSet();
    set->initialize();
    // Named before `addStylesSet`, because the registry files a set under its name. The default
    // set is then held twice, as the fallback and as a named entry.
    set->setName(kDefaultName);
    _sets.exchangeFallback(set);
    addStylesSet(set);
}

void LabelStyleManager::release() {
    // The exchange hands back the old fallback and leaves null, so a second call finds nothing to
    // release.
    if (const auto set = _sets.exchangeFallback(nullptr)) {
        set->release();
    }
}

void LabelStyleManager::addStylesSet(std::shared_ptr<ILabelStylesSet> set) {
    _sets.add(set);
}

void LabelStyleManager::removeStylesSet(const std::string& name) {
    _sets.remove(name);
}

void LabelStyleManager::removeStylesSet(const std::shared_ptr<ILabelStylesSet>& set) {
    _sets.remove(set->getName());
}

std::shared_ptr<ILabelStylesSet> LabelStyleManager::getStylesSet(const std::string& name) const {
    return _sets.findOrFallback(name);
}

std::shared_ptr<ILabelStylesSet> LabelStyleManager::getDefaultStylesSet() const {
    return _sets.getFallback();
}

void LabelStyleManager::clear() {
    // The sets leave the registry first and are released from the list that `takeAll` returned.
    for (const auto& [name, set] : _sets.takeAll()) {
        set->release();
    }
}

}  // namespace orvex::geometry::style
