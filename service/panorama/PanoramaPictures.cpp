/*
 * Builds a table from each path that can be asked for to a small recipe, then paints and encodes
 * the picture from its recipe on every request. The constructor fills the table; make looks a path
 * up and hands the entry to the painter for its kind. No result is kept, so equal requests repeat
 * the work. The entries point into the Panoramas given to the constructor, which must therefore
 * outlive this object.
 */
#include "service/panorama/PanoramaPictures.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "image/ImageData.h"
#include "image/ImageEncoder.h"

namespace orvex::service {

namespace {

using image::ImageData;
using image::PixelFormat;

// Indexed by level, like the next table: level 0 is the whole picture in one piece, level 1 has 4
// rows of 8 tiles and level 2 has 8 rows of 16.
constexpr int kTileRows[] = {1, 4, 8};
constexpr int kTileColumns[] = {1, 8, 16};
constexpr int kMaskRows[] = {2, 3};  ///< The two lowest rows of level 1, counted from the top.
constexpr int kMaskColumns = 8;
constexpr int kJpegQuality = 90;

std::string numbered(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

std::string encode(const ImageData& bitmap, image::ImageFormat format) {
    image::ImageEncoder encoder;
    encoder.setJpegQuality(kJpegQuality);
    const auto bytes = encoder.encode(bitmap, format, false);
    return std::string(bytes->asText());
}

/// The 24-bit code of one depth sample: the distance's logarithmic code, then the normal's three
/// components.
std::uint32_t depthCode(std::optional<double> distance) {
    // Code 0 stands for no ground in sight. Ground codes carry the bits of the normal, so even a
    // distance of 0 would differ from it.
    if (!distance) {
        return 0;
    }
    constexpr int kLargest = (1 << PanoramaPictures::kDepthBits) - 1;
    // Adding 1 gives distance 0 the code 0, and the divisor gives kMaxDistance the code 4095, so a
    // clamped distance stays clear of the normal's bits. For 2.5 m this is 4095 × ln 3.5 / ln 301,
    // about 899.
    const double d = std::round(kLargest * std::log(*distance + 1) /
                                std::log(PanoramaPictures::kMaxDistance + 1.0));
    constexpr std::uint32_t kUp = 7;  // The ground's normal, (0, 0, 1), as far as 4 bits reach.
    return static_cast<std::uint32_t>(d) |
           kUp << (PanoramaPictures::kDepthBits + 2 * PanoramaPictures::kNormalBits);
}

// The highest byte goes to red: 2.5 m with its normal is 0x700383, stored as 0x70, 0x03, 0x83. The
// header value 300 becomes 0, 1, 44.
void put(std::uint8_t* pixel, std::uint32_t code) {
    pixel[0] = static_cast<std::uint8_t>(code >> 16);
    pixel[1] = static_cast<std::uint8_t>(code >> 8);
    pixel[2] = static_cast<std::uint8_t>(code);
}

}  // namespace

PanoramaPictures::PanoramaPictures(const Panoramas& panoramas, int tileSide) : _tileSide(tileSide) {
    for (const Panorama& panorama : panoramas.all()) {
        _add(panorama);
        // Past panoramas get no such entry, only their pictures.
        _entries.emplace(panorama.imagePath.substr(1) + "_W.png",
                         Entry{.kind = Kind::Depth, .panorama = &panorama});
        for (const Panorama& older : panorama.pasts) {
            _add(older);
        }
    }
    for (const int row : kMaskRows) {
        for (int column = 0; column < kMaskColumns; ++column) {
            _entries.emplace(
                "WsBottom_" + std::to_string(row) + "_" + std::to_string(column) + ".png",
                Entry{.kind = Kind::Mask, .row = row, .column = column});
        }
    }
}

void PanoramaPictures::_add(const Panorama& panorama) {
    const std::string stem = panorama.imagePath.substr(1);
    const std::string name = stem.substr(stem.rfind('/') + 1);
    _entries.emplace(stem + ".jpg", Entry{.panorama = &panorama});
    for (int level = 1; level <= 2; ++level) {
        const std::string folder =
            level == 1 ? stem + "/" + name + "_" : stem + "_HD1/" + name + "_HD1_";
        for (int row = 0; row < kTileRows[level]; ++row) {
            for (int column = 0; column < kTileColumns[level]; ++column) {
                // Tiles count from 1, left to right and then down. Row 2, column 3 of level 1 is 1
                // + 3 + 8 × 2 = 20, so panorama 101 has "2021/07/P101/P101_20.jpg". Level 2 pads
                // to three digits, from 001 to 128.
                const int index = 1 + column + kTileColumns[level] * row;
                _entries.emplace(
                    folder + numbered(index, level + 1) + ".jpg",
                    Entry{.panorama = &panorama, .level = level, .row = row, .column = column});
            }
        }
    }
}

std::optional<std::string> PanoramaPictures::make(std::string_view path) const {
    const auto entry = _entries.find(std::string(path));
    if (entry == _entries.end()) {
        return std::nullopt;
    }
    switch (entry->second.kind) {
        case Kind::Picture:
            return _picture(entry->second);
        case Kind::Mask:
            return _mask(entry->second);
        case Kind::Depth:
            return _depth(*entry->second.panorama);
    }
    return std::nullopt;
}

std::optional<double> PanoramaPictures::DistanceAt(double elevation) {
    if (elevation >= 0) {
        return std::nullopt;
    }
    // The line of sight meets flat ground at the eye height over the sine of the downward angle:
    // at -30 degrees, 2.5 / 0.5 = 5 m. It grows without bound towards the horizon, hence the
    // clamp, which acts within about half a degree of it.
    const double distance = kEyeHeight / std::sin(-elevation * std::numbers::pi / 180);
    return std::min(distance, static_cast<double>(kMaxDistance));
}

std::string PanoramaPictures::_picture(const Entry& entry) const {
    const int width = entry.level == 0 ? 2 * _tileSide : _tileSide;
    const int height = _tileSide;
    const double columns = kTileColumns[entry.level];
    ImageData bitmap(width, height, PixelFormat::RGB);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double across = (entry.column + (x + 0.5) / width) / columns;
            // With an angle of 200 and a point halfway across, 200 + 180 = 380 wraps to 20, and
            // red becomes 14. Without the wrap, red could pass 255.
            const double bearing = std::fmod(entry.panorama->angle + 360 * across, 360);
            std::uint8_t* pixel = bitmap.getPixel(x, y);
            pixel[0] = static_cast<std::uint8_t>(std::lround(bearing / 360 * 255));
            pixel[1] = static_cast<std::uint8_t>(entry.panorama->shade);
            pixel[2] = static_cast<std::uint8_t>(BlueOfLevel(entry.level));
        }
    }
    return encode(bitmap, image::ImageFormat::JPEG);
}

std::string PanoramaPictures::_mask(const Entry& entry) const {
    // The car that carried the camera: a dark shape over the lowest row of tiles, clear above.
    ImageData bitmap(_tileSide, _tileSide, PixelFormat::RGBA);
    const bool lowest = entry.row == kMaskRows[1];
    for (int y = 0; y < _tileSide; ++y) {
        for (int x = 0; x < _tileSide; ++x) {
            const std::uint8_t alpha = lowest && y >= _tileSide / 4 ? 255 : 0;
            std::uint8_t* pixel = bitmap.getPixel(x, y);
            pixel[0] = pixel[1] = pixel[2] = 48;
            pixel[3] = alpha;
        }
    }
    return encode(bitmap, image::ImageFormat::PNG);
}

std::string PanoramaPictures::_depth(const Panorama&) const {
    // A flat world, so every bearing sees the same: only the rows differ.
    ImageData bitmap(kDepthWidth, kDepthHeight, PixelFormat::RGB);
    // Stops one row short, because the last row holds the header. Row 128 is the horizon and gets
    // code 0; row 129 is the first with ground, about 204 m away.
    for (int row = 0; row + 1 < kDepthHeight; ++row) {
        const double elevation = 90 - 180.0 * row / kDepthHeight;
        const std::uint32_t code = depthCode(DistanceAt(elevation));
        for (int column = 0; column < kDepthWidth; ++column) {
            put(bitmap.getPixel(column, row), code);
        }
    }
    // The header: the rows below the grid, the bit counts and the farthest distance.
    const std::pair<int, std::uint32_t> header[] = {
        {4, 1}, {5, kDepthBits}, {6, kNormalBits}, {8, kMaxDistance}};
    for (int column = 0; column < kDepthWidth; ++column) {
        put(bitmap.getPixel(column, kDepthHeight - 1), 0);
    }
    for (const auto& [index, value] : header) {
        put(bitmap.getPixel(index, kDepthHeight - 1), value);
    }
    return encode(bitmap, image::ImageFormat::PNG);
}

}  // namespace orvex::service
