/*
 * Unpacks distances and surface normals from the pixels of an image, using bit widths and a scale
 * held in the image's last row. `initialize` must come first: it keeps the image and reads that
 * row, and until the row has proved usable the lookups return false. The view lookup finds the
 * north angle and hands over to the angle lookup, which turns a direction into a pixel, while the
 * (u, v) lookup scales its position instead. Both then decode the pixel and replace an empty
 * sample with a ground or far value.
 */
#include "panorama/content/data/DepthMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"
#include "math/Angle.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "scene/ISceneManager.h"
#include "view/IRenderView.h"

namespace orvex::content::data {

namespace {

constexpr std::uint32_t kBytesPerCode = 3;
constexpr std::uint32_t kCodeBits = 24;
constexpr std::uint32_t kHeaderBytes = DepthMap::kHeaderValues * kBytesPerCode;
/// The header values that the lookups use.
constexpr int kRowsBelowGrid = 4;
constexpr int kDepthBits = 5;
constexpr int kNormalBits = 6;
/// The last column and row of the grid of the usual 512 x 256 map.
constexpr float kLastColumn = 511;
constexpr float kLastRow = 255;
/// Of the depth height: samples without data below this count as the ground, above it as far.
constexpr float kGroundBelow = 0.7f;
constexpr double kShortestNormal = 1e-7;

std::uint32_t readCode(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
}

/// The low `bits` bits.
std::uint32_t low(std::uint32_t value, std::uint32_t bits) {
    // A shift by 32 or more is undefined for this type, hence the separate case. With 5 bits the
    // mask is 0x1F.
    return bits >= 32 ? value : value & ~(~std::uint32_t{0} << bits);
}

// Converting an out-of-range double or a NaN to an integer is undefined, so NaN becomes 0 and the
// rest is clamped before the cast.
std::int32_t saturate(double value) {
    constexpr double kLargest = std::numeric_limits<std::int32_t>::max();
    constexpr double kSmallest = std::numeric_limits<std::int32_t>::min();
    return std::isnan(value) ? 0
                             : static_cast<std::int32_t>(std::clamp(value, kSmallest, kLargest));
}

}  // namespace

void DepthMap::initialize(const std::shared_ptr<image::ImageData>& image,
                          const std::string& panoId) {
    if (!image) {
        return;
    }
    _image = image;
    _panoId = panoId;
    if (image->getWidth() != 1 && image->getHeight() != 1) {
        _readHeader();
    }
}

bool DepthMap::isValid() const {
    return _image && _image->getWidth() != 1 && _image->getHeight() != 1 && _headerUsable;
}

void DepthMap::_readHeader() {
    const std::uint64_t width = _image->getWidth();
    const std::uint64_t height = _image->getHeight();
    const std::uint64_t pixelSize = _image->getPixelSize();
    // The header is read as bytes whatever the pixel size, so the row must hold all of it, and
    // every sample needs its three bytes.
    if (height < 2 || pixelSize < kBytesPerCode || width * pixelSize < kHeaderBytes) {
        return;
    }
    // The header codes are packed three bytes apart regardless of pixel size: with four-byte
    // pixels the ten codes take 30 bytes, so they run across pixel borders.
    const std::uint8_t* row = _image->getBuffer() + pixelSize * width * (height - 1);
    for (int i = 0; i < kHeaderValues; ++i) {
        _header[i] = readCode(row + kBytesPerCode * i);
    }
    _header[1] >>= 3;
    _width = static_cast<std::uint32_t>(width);
    // More rows below the grid than the image has leave no grid, and no height to compute.
    if (_header[kRowsBelowGrid] >= height) {
        return;
    }
    const std::uint32_t gridRows = static_cast<std::uint32_t>(height) - _header[kRowsBelowGrid];
    // Rounds the row count to the nearest power of two: 255 rows have a logarithm of about 7.99,
    // which rounds to 8 and gives 256. The check above leaves at least one row, so the logarithm
    // is finite.
    _depthHeight = static_cast<std::uint32_t>(
        std::pow(2.0, std::round(std::log(static_cast<double>(gridRows)) / std::numbers::ln2)));
    const std::uint32_t depthBits = _header[kDepthBits];
    const std::uint32_t normalBits = _header[kNormalBits];
    // This is the last step, so each early return above leaves the map invalid. The depth and
    // three normal components must fit one code: 9 + 3 * 5 = 24 just does. The decoder relies on
    // it for its shifts.
    _headerUsable = depthBits > 0 && normalBits > 0 && depthBits + 3 * normalBits <= kCodeBits;
}

bool DepthMap::getDepthInfo(DepthInfo* info, float u, float v) const {
    // A position that is not a number would index anywhere.
    if (!info || !isValid() || std::isnan(u) || std::isnan(v)) {
        return false;
    }
    // The right edge is the same direction as the left one, so it wraps to column 0 instead of
    // being clamped to the last column.
    if (u == 1.0f) {
        u = 0;
    }
    const float lastColumn = std::min(kLastColumn, static_cast<float>(_width - 1));
    // Height minus 2 is the last row above the header, so even v = 1 can't decode header bytes as
    // a sample.
    const float lastRow = std::min(kLastRow, static_cast<float>(_image->getHeight() - 2));
    const float column = std::clamp(static_cast<float>(_width) * u + 0.5f, 0.0f, lastColumn);
    const float row = std::clamp(static_cast<float>(_depthHeight) * v + 0.5f, 0.0f, lastRow);
    _calculateDepthMap(*info, {static_cast<std::int64_t>(column), static_cast<std::int64_t>(row)});
    _fillNoData(*info, v > kGroundBelow);
    return true;
}

bool DepthMap::getDepthInfo(double northAngle, DepthInfo* info,
                            const math::Vector2d& direction) const {
    if (!info || !isValid()) {
        return false;
    }
    PixelPosition position = _getPixelPosition(northAngle, direction);
    // The last row is the header.
    const std::int64_t rows = static_cast<std::int64_t>(_image->getHeight()) - 1;
    if (position.column < 0 || position.row < 0 || position.column > _width ||
        position.row >= rows) {
        return false;
    }
    if (position.column == _width) {
        position.column = 0;  // less than half a column short of a full turn
    }
    _calculateDepthMap(*info, position);
    // Rows count downwards from the zenith, so a large row lies below: at a depth height of 256
    // the border is 179.2, and row 180 is the first to count as ground.
    _fillNoData(*info,
                static_cast<float>(position.row) > kGroundBelow * static_cast<float>(_depthHeight));
    return true;
}

bool DepthMap::getDepthInfo(const view::IRenderView& view, DepthInfo* info,
                            const math::Vector2d& direction) const {
    const auto& scene = view.getSceneManager();
    const auto* terrain =
        scene
            ? dynamic_cast<const scene::terrain::PanoramaSphereTerrain*>(scene->getTerrain().get())
            : nullptr;
    if (!terrain || !terrain->getPanoramaSphere()) {
        return false;
    }
    return getDepthInfo(terrain->getPanoramaSphere()->getNorthAngle(_panoId), info, direction);
}

void DepthMap::setDepthTexture(std::shared_ptr<graphics::texture::ITexture> texture) {
    _depthTexture = std::move(texture);
}

DepthMap::PixelPosition DepthMap::_getPixelPosition(double northAngle,
                                                    const math::Vector2d& direction) const {
    constexpr double kTurn = 2 * std::numbers::pi;
    // Pan is subtracted because columns run against it. On a width of 512, an angle of 3π/2 gives
    // 384.5, which is cut to column 384.
    const double angle = panorama::AbsRadian(static_cast<float>(kTurn - direction.x + northAngle));
    const double column = _width / kTurn * angle + 0.5;
    // Tilt π/2 falls on row 0 and the horizon halfway down: with a depth height of 256, tilt 0
    // gives 128.5, so row 128.
    const double row = _depthHeight / std::numbers::pi * (std::numbers::pi / 2 - direction.y) + 0.5;
    return {saturate(column), saturate(row)};
}

// Expects a usable header and a position inside the grid, both checked by the callers; nothing is
// tested here.
void DepthMap::_calculateDepthMap(DepthInfo& info, PixelPosition position) const {
    const std::uint64_t pixelSize = _image->getPixelSize();
    const std::uint8_t* pixel =
        _image->getBuffer() + pixelSize * (_width * static_cast<std::uint64_t>(position.row) +
                                           static_cast<std::uint64_t>(position.column));
    const std::uint32_t code = readCode(pixel);
    const std::uint32_t d = _header[kDepthBits];
    const std::uint32_t n = _header[kNormalBits];
    const auto component = [&](std::uint32_t index) {
        // Cuts off the bits above the component, then shifts out those below. With D = 9 and N =
        // 5, the components occupy bits 9 to 13, 14 to 18 and 19 to 23.
        return _convertSignedInt(low(code, d + (index + 1) * n) >> (d + index * n), n);
    };
    math::Vector3d normal(component(0), component(1), component(2));
    const double length =
        std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // A zero normal can't be scaled to unit length; it stays exactly zero, which `_fillNoData`
    // needs to recognise an empty sample.
    if (length >= kShortestNormal) {
        normal = math::Vector3d(normal.x / length, normal.y / length, normal.z / length);
    }
    info.normal = normal;
    info.distance = _calculateDepthBits(low(code, d));
}

std::int32_t DepthMap::_calculateDepthBits(std::uint32_t code) const {
    if (code == 0) {
        return 0;
    }
    const float f =
        std::log10(static_cast<float>(getMaxDistance()) + 1.0f) * static_cast<float>(code);
    const double largest = std::pow(2.0, _header[kDepthBits]) - 1;
    // Equals (M + 1)^(code / largest) - 1, cut to a whole number, so near distances get finer
    // steps than far ones. With M = 99 and D = 8, code 255 gives 10^2 - 1 = 99, and code 51 gives
    // 10^0.4 - 1, cut to 1.
    return saturate(std::pow(10.0, static_cast<double>(f) / largest) - 1);
}

std::int32_t DepthMap::_convertSignedInt(std::uint32_t value, std::uint32_t bits) {
    if (bits == 0 || bits >= 32) {
        return static_cast<std::int32_t>(value);
    }
    // The top bit is the sign, and filling the bits above it keeps the value: in 5 bits, 31
    // becomes -1, 16 becomes -16 and 15 stays 15.
    const bool negative = (value >> (bits - 1)) & 1;
    return static_cast<std::int32_t>(negative ? value | (~std::uint32_t{0} << bits) : value);
}

void DepthMap::_fillNoData(DepthInfo& info, bool below) const {
    // Only a sample with both parts zero counts as empty; a zero distance with a real normal is
    // kept.
    if (info.normal.x == 0 && info.normal.y == 0 && info.normal.z == 0 && info.distance == 0) {
        info.normal = math::Vector3d(0, 0, 1);
        info.distance = below ? 0 : getMaxDistance();
    }
}

}  // namespace orvex::content::data
