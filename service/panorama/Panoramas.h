#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::service {

/// A point of the planar grid that the panorama service speaks: EPSG:5181, in metres.
struct GridPoint {
    double x = 0;
    double y = 0;
};

/// One panorama that the service can show: where it was taken and what its pictures hold.
struct Panorama {
    std::string id;
    GridPoint place;
    double angle = 0;  ///< Degrees clockwise from north: the bearing of the picture's left edge.
    std::string imagePath;  ///< Such as "/2021/07/P101": the stem of every picture's path.
    std::string shotDate;   ///< "2021-07-15 10:20:30".
    std::string shotTool;   ///< "102", "200" and "202" ask for bottom masks.
    std::string streetName;
    std::string address;
    int shade = 0;  ///< Its pictures' green, so that a test can tell which one it sees.
    std::vector<std::string> neighbours;  ///< Ids of the panoramas that its arrows lead to.
    std::vector<Panorama> pasts;          ///< Older panoramas at the same place, oldest first.
};

/// The panoramas of the service, beside its map: three along a street 10 m apart, the first with
/// two older panoramas of its place.
class Panoramas {
public:
    static constexpr double kSpacing = 10;  ///< Metres between neighbours.

    /// Places the first panorama at `origin`, and the others east of it.
    explicit Panoramas(GridPoint origin);

    /// The current panoramas, west to east.
    const std::vector<Panorama>& all() const { return _panoramas; }

    /// A current or a past panorama.
    const Panorama* find(std::string_view id) const;

    /// Whether `id` is a current panorama, which alone has a depth map.
    bool isCurrent(std::string_view id) const;

    /// The answer to a request for one panorama: "cnt" 1 with its record, or 0 and null.
    Json::Value info(std::string_view id) const;

    /// The current panoramas within `radius` metres of `centre`, nearest first, at most `pageSize`.
    Json::Value search(GridPoint centre, double radius, int pageSize) const;

private:
    Json::Value _record(const Panorama& panorama) const;

    std::vector<Panorama> _panoramas;
};

}  // namespace orvex::service
