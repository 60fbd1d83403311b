#pragma once

#include "geometry/style/StylesBase.h"
#include "image/PixelFormat.h"

namespace orvex::geometry::style {

/// An image in an atlas. Its texture coordinates are the centres of its corner texels.
class ImageStyle final : public StyleBase {
public:
    ImageStyle(const StyleData& data, std::shared_ptr<image::ImageData> image);

    void build(const std::shared_ptr<image::ImageData>& atlas,
               const base::toolkit::RectangleI& rect) override;

    const math::Vector2f& getLeftTopUv() const override { return _leftTopUv; }
    const math::Vector2f& getRightBottomUv() const override { return _rightBottomUv; }
    const math::Vector2f& getCenterUv() const override { return _centerUv; }

private:
    math::Vector2f _leftTopUv;
    math::Vector2f _rightBottomUv;
    math::Vector2f _centerUv;
    std::shared_ptr<image::ImageData> _image;
};

/// Image styles and patterns, packed into one linearly filtered texture.
class AtlasImageStyles final : public StylesBase {
public:
    AtlasImageStyles(std::string name, image::PixelFormat format)
        : StylesBase(std::move(name)), _format(format) {}

    std::shared_ptr<graphics::texture::ITexture> getTexture(
        graphics::device::IGraphicsDevice* device) const override;

private:
    std::shared_ptr<image::ImageData> _doBuild() override;
    /// The texels kept free beside each style.
    std::uint32_t _padding() const;

    image::PixelFormat _format;
};

}  // namespace orvex::geometry::style
