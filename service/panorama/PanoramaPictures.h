#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "service/panorama/Panoramas.h"

namespace orvex::service {

/// The pictures of the panoramas, made on request: every level of each picture, the shared bottom
/// masks and the depth maps. Immutable once made, so any thread may ask it.
///
/// The pictures are equirectangular: pixel (x, y) of a W × H picture looks along the bearing
/// angle + 360 x / W at the elevation 90 - 180 y / H, in degrees. Each pixel's colour says what it
/// shows: red is the bearing (0 to 255 for 0 to 360 degrees), green the panorama's shade, and blue
/// the level of the picture (`BlueOfLevel`).
class PanoramaPictures {
public:
    static constexpr int kDepthWidth = 512;
    static constexpr int kDepthHeight = 256;
    static constexpr int kMaxDistance = 300;  ///< Metres: what the depth codes reach.
    static constexpr int kDepthBits = 12;
    static constexpr int kNormalBits = 4;
    static constexpr double kEyeHeight = 2.5;  ///< Metres above the flat ground.

    /// `tileSide` is the side of a tile in pixels; the whole picture is twice as wide as high.
    PanoramaPictures(const Panoramas& panoramas, int tileSide);

    bool knows(std::string_view path) const { return _entries.contains(std::string(path)); }

    /// The body for a path below the pictures' prefix, or nothing for a path that names none.
    std::optional<std::string> make(std::string_view path) const;

    static constexpr int BlueOfLevel(int level) { return 40 + 80 * level; }

    /// What the depth map holds for the elevation in degrees, or nothing above the horizon.
    static std::optional<double> DistanceAt(double elevation);

private:
    enum class Kind { Picture, Mask, Depth };

    struct Entry {
        Kind kind = Kind::Picture;
        const Panorama* panorama = nullptr;
        int level = 0;
        int row = 0;  ///< From the top.
        int column = 0;
    };

    void _add(const Panorama& panorama);
    std::string _picture(const Entry& entry) const;
    std::string _mask(const Entry& entry) const;
    std::string _depth(const Panorama& panorama) const;

    int _tileSide;
    std::unordered_map<std::string, Entry> _entries;
};

}  // namespace orvex::service
