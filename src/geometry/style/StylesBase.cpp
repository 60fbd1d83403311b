/*
 * Gathers styles by id, has the subclass bake them into one image, and answers lookups by id. The
 * image is made only once, so a style added after `build` can be looked up but is not in it.
 */
#include "geometry/style/StylesBase.h"

#include "graphics/device/IGraphicsDevice.h"
#include "image/ImageData.h"

namespace orvex::geometry::style {

void StylesBase::addStyle(std::uint32_t id, std::shared_ptr<IStyle> style) {
    // The first style under an id stays; a later one with the same id is dropped.
    _styles.try_emplace(id, std::move(style));
}

void StylesBase::addPattern(std::shared_ptr<pattern::IPattern> pattern) {
    _patterns.push_back(std::move(pattern));
}

void StylesBase::build() {
    if (_image) {
        return;
    }
    _image = _doBuild();
    // One texel in texture coordinates: 1/256 across for an image 256 wide.
    _pixelUv = {1.0f / static_cast<float>(_image->getWidth()),
                1.0f / static_cast<float>(_image->getHeight())};
}

const std::shared_ptr<IStyle>& StylesBase::getStyle(std::uint32_t id) const {
    static const std::shared_ptr<IStyle> none;
    if (const auto found = _styles.find(id); found != _styles.end()) {
        return found->second;
    }
    // An unknown id gets the style with the lowest id, and null only if there are no styles.
    return _styles.empty() ? none : _styles.begin()->second;
}

void StylesBase::removeTexture(graphics::device::IGraphicsDevice* device) const {
    if (device && _image) {
        device->removeCachedTexture(_image);
    }
}

// The stroke lies on both sides: size 10 with a stroke of 1 gives a width of 12.
StyleBase::StyleBase(const StyleData& data)
    : _datas{data},
      _size(data.size + 2.0f * data.strokeSize, 2.0f),
      _visible(data.color.getAlpha() != 0 || data.strokeColor.getAlpha() != 0),
      _hasStroke(data.strokeColor.getAlpha() != 0) {}

}  // namespace orvex::geometry::style
