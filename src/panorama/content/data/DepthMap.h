#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::view {
class IRenderView;
}

namespace orvex::graphics::texture {
class ITexture;
}

namespace orvex::content::data {

/// One answer of a depth map: what the panorama's centre sees in a direction.
struct DepthInfo {
    math::Vector3d firstVector;   ///< Untouched by lookups.
    math::Vector3d secondVector;  ///< Untouched by lookups.
    math::Vector3d normal;        ///< Of the surface; (0, 0, 1) where the map has no data.
    double distance = 0;          ///< In the unit of the map's maximum distance.
};

/// The distance and the surface normal that a panorama's centre sees in each direction, read from
/// a small image. Created empty, filled once by `initialize`, then only read, on the frame thread.
///
/// The image's last row is a header of ten 24-bit big-endian numbers; every other pixel is one
/// sample: a logarithmic depth code in its low D bits, then the three N-bit two's-complement
/// components of the normal. A header that can't describe the image makes the map invalid.
class DepthMap {
public:
    static constexpr int kHeaderValues = 10;

    DepthMap() = default;
    virtual ~DepthMap() = default;

    /// Takes the image and reads its header. A null image changes nothing.
    void initialize(const std::shared_ptr<image::ImageData>& image, const std::string& panoId);

    /// Whether the lookups can answer: an image larger than one pixel whose header makes sense.
    bool isValid() const;

    /// The sample at (u, v) of the depth grid, both in 0 to 1. False, leaving `info` alone, for an
    /// invalid map or a position that is not a number.
    bool getDepthInfo(DepthInfo* info, float u, float v) const;

    /// The sample that the panorama's centre sees along `direction` (pan, tilt in radians), for a
    /// panorama whose north lies at `northAngle` radians. False, leaving `info` alone, for an
    /// invalid map or a direction outside the grid.
    bool getDepthInfo(double northAngle, DepthInfo* info, const math::Vector2d& direction) const;

    /// The same for the panorama shown in `view`, whose terrain gives the north of this map's
    /// panorama. False too when the view's ground is not the panorama sphere.
    bool getDepthInfo(const view::IRenderView& view, DepthInfo* info,
                      const math::Vector2d& direction) const;

    /// M, the farthest distance that the codes reach.
    std::uint32_t getMaxDistance() const { return _header[8]; }
    const std::string& getPanoId() const { return _panoId; }
    std::uint32_t getWidth() const { return _width; }
    std::uint32_t getDepthHeight() const { return _depthHeight; }
    const std::shared_ptr<image::ImageData>& getImage() const { return _image; }

    void setDepthTexture(std::shared_ptr<graphics::texture::ITexture> texture);
    const std::shared_ptr<graphics::texture::ITexture>& getDepthTexture() const {
        return _depthTexture;
    }

private:
    struct PixelPosition {
        std::int64_t column = 0;
        std::int64_t row = 0;
    };

    void _readHeader();
    PixelPosition _getPixelPosition(double northAngle, const math::Vector2d& direction) const;
    void _calculateDepthMap(DepthInfo& info, PixelPosition position) const;
    std::int32_t _calculateDepthBits(std::uint32_t code) const;
    static std::int32_t _convertSignedInt(std::uint32_t value, std::uint32_t bits);
    /// Where a sample has no data: far away, or at the ground when it lies `below`.
    void _fillNoData(DepthInfo& info, bool below) const;

    std::shared_ptr<image::ImageData> _image;
    std::uint32_t _width = 0;
    std::uint32_t _depthHeight = 0;
    std::array<std::uint32_t, kHeaderValues> _header{};
    bool _headerUsable = false;
    std::string _panoId;
    std::shared_ptr<graphics::texture::ITexture> _depthTexture;
};

}  // namespace orvex::content::data
