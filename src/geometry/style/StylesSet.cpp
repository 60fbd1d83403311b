/*
 * Keeps the collections of one set by name, with a built-in fallback for unknown names.
 * `initialize` makes the fallback and the icon manager, and `addStyles` bakes each collection
 * before it can be found. Removal and release also drop the textures that the given device caches
 * for the images.
 */
#include "geometry/style/StylesSet.h"

#include "geometry/raster/IconManager.h"
#include "geometry/style/StyleFactory.h"

namespace orvex::geometry::style {
namespace {

/// A pale yellow road with a grey outline, for whatever names a collection that does not exist.
std::shared_ptr<IStyles> makeDefaultCollection() {
    StyleData road;
    road.color = image::Color(0xFFFCCBFFu);
    road.size = 10.0f;
    road.strokeSize = 1.0f;
    road.strokeColor = image::Color(0xBBBBB3FFu);

    auto styles = factory::StyleFactory::CreatePalleteStyles(kDefaultName);
    styles->addStyle(0, factory::StyleFactory::CreatePalleteStyle(road));
    styles->build();
    return styles;
}

}  // namespace

void StylesSet::addStyles(std::shared_ptr<IStyles> styles) {
    // The first collection of a name wins; a second one is neither baked nor added.
    if (_collections.contains(styles->getName())) {
        return;
    }
    // Baked before the table is locked, so that no reader spins meanwhile.
    styles->build();
    _collections.add(styles);
}

void StylesSet::removeStyles(const std::shared_ptr<IStyles>& styles,
                             graphics::device::IGraphicsDevice* device) {
    // Compares the object, not just the name: an unknown name yields the fallback, and another
    // collection of the same name must not be removed in place of this one.
    if (!styles || _collections.findOrFallback(styles->getName()) != styles) {
        return;
    }
    _collections.remove(styles->getName());
    styles->removeTexture(device);
}

std::shared_ptr<IStyles> StylesSet::getStyles(const std::string& name) const {
    return _collections.findOrFallback(name);
}

void StylesSet::initialize() {
    _collections.exchangeFallback(makeDefaultCollection());
    _iconManager = std::make_shared<raster::IconManager>();
    _iconManager->initialize();
    // Set last, so that whoever first sees the set valid finds the fallback and the icon manager
    // in place.
    _valid = true;
}

void StylesSet::release(graphics::device::IGraphicsDevice* device) {
    // Cleared first, so that `isValid` is already false while the textures go.
    _valid = false;
    for (const auto& [name, styles] : _collections.takeAll()) {
        styles->removeTexture(device);
    }
    // The fallback is not among the named collections, so its texture is dropped separately.
    if (const auto fallback = _collections.getFallback()) {
        fallback->removeTexture(device);
    }
}

}  // namespace orvex::geometry::style
