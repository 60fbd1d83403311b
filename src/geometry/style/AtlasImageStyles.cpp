/*
 * Packs image styles and patterns into one atlas and tells each style where it lies there.
 * `_doBuild` first measures the styles, then packs their sizes, and only then makes the atlas and
 * has each style paint itself into its rectangle. The texture is not part of the build;
 * `getTexture` asks the device for it later, from the finished image.
 */
#include "geometry/style/AtlasImageStyles.h"

#include <algorithm>

#include "geometry/style/Baking.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "image/packer/FlexiblePacker.h"
#include "math/Scalar.h"
#include "math/Truncate.h"

namespace orvex::geometry::style {

using image::ImageData;

ImageStyle::ImageStyle(const StyleData& data, std::shared_ptr<ImageData> image)
    : StyleBase(data), _image(std::move(image)) {
    _size = {static_cast<float>(_image->getWidth()), static_cast<float>(_image->getHeight())};
    _visible = true;
}

void ImageStyle::build(const std::shared_ptr<ImageData>& atlas,
                       const base::toolkit::RectangleI& rect) {
    // Both corners lie on texel centres, so linear filtering at the image's edge takes nothing
    // from the texel beside it. An image 4 texels wide at x = 8 in an atlas 16 wide runs from u =
    // 8.5/16 to 11.5/16.
    _leftTopUv = texelCenter(*atlas, rect.x, rect.y);
    _rightBottomUv = texelCenter(*atlas, rect.x + static_cast<int>(_image->getWidth()) - 1,
                                 rect.y + static_cast<int>(_image->getHeight()) - 1);
    _centerUv = (_leftTopUv + _rightBottomUv) * 0.5f;
    atlas->fillBitmap(*_image, ImageData::Point(rect.x, rect.y));
}

std::shared_ptr<graphics::texture::ITexture> AtlasImageStyles::getTexture(
    graphics::device::IGraphicsDevice* device) const {
    constexpr auto kLinear = graphics::SamplerFilterType::Linear;
    // Made here from what the host gave, and bounded where its images were taken: counted apart
    // from the pictures from outside, whose room it would otherwise take.
    return device->getCachedTexture(getImage(), {.minFilter = kLinear, .magFilter = kLinear}, false,
                                    &graphics::texture::MadeTextureMemory::process());
}

std::shared_ptr<ImageData> AtlasImageStyles::_doBuild() {
    if (_styles.empty()) {
        // Even an empty collection gets an image, so `getTexture` has something to upload.
        return makeClearImage(1, 1);
    }

    float maxHeight = 0.0f;
    for (const auto& [id, style] : _styles) {
        _maxWidth = std::max(_maxWidth, style->getSize().x);
        maxHeight = std::max(maxHeight, style->getSize().y);
    }

    constexpr double kNodesPerStyle = 2.5;
    const auto whole = math::truncateTo<std::uint32_t>;
    image::packer::FlexiblePacker packer(
        math::getPowerNumber(whole(_maxWidth)), math::getPowerNumber(whole(maxHeight)),
        whole(static_cast<double>(_styles.size()) * kNodesPerStyle));
    packer.reset();
    const std::uint32_t padding = _padding();
    for (const auto& [id, style] : _styles) {
        // The padding enlarges only the space asked for: with a padding of 1, a 30 x 20 image asks
        // for 31 x 21. `ImageStyle::build` uses just the rectangle's corner and takes the extent
        // from its own image.
        packer.pack({whole(style->getSize().x) + padding, whole(style->getSize().y) + padding});
    }

    // The size is read after the last style is packed, because it comes from the packer and not
    // from the sizes measured above.
    auto atlas = makeClearImage(packer.getWidth(), packer.getHeight(), _format);
    // Rectangles are matched to styles by position alone. Both loops must therefore walk `_styles`
    // in the same order, with one `pack` for each style and no change to the collection in
    // between.
    auto rect = packer.getRects().begin();
    for (const auto& [id, style] : _styles) {
        style->build(atlas, *rect++);
    }
    return atlas;
}

std::uint32_t AtlasImageStyles::_padding() const {
    // A lone image has no neighbour to bleed into, but a pattern always lies one texel in.
    const bool loneImage =
        _styles.size() == 1 && !dynamic_cast<pattern::IPattern*>(_styles.begin()->second.get());
    return loneImage ? 0 : 1;
}

}  // namespace orvex::geometry::style
