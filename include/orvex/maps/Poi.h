#pragma once

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/PoiBase.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::maps {

class Shape;
class ViewBase;

/// One POI of a label layer: an icon, lines of text and badges at a place, which moves, turns and
/// follows others. The layer makes it; the engine has it from a later frame on. What it shares
/// with a `LodPoi` is in `PoiBase`. UI thread only.
class Poi final : public PoiBase, public std::enable_shared_from_this<Poi> {
public:
    /// For the framework's own use: label layers make POIs.
    Poi(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view);
    ~Poi() override;

    // Timed changes. A move stops the moves under way, a turn the turns; `setPosition` and
    // `setOrientation` stop them too. Durations are milliseconds.

    void moveAt(const MapPoint& position, std::uint64_t duration);
    /// To an angle in radians, the shorter way round.
    void rotateAt(double angle, std::uint64_t duration);
    /// Along the places, with corners rounded to `cornerRadius` metres. A path of two places
    /// further apart than `jumpThreshold` metres is not travelled: the POI jumps to its end. No
    /// places change nothing; places given while a path is travelled are joined onto it.
    void moveOnPath(const std::vector<MapPoint>& path, std::uint64_t duration,
                    float cornerRadius = 4.0f, float jumpThreshold = 200.0f);
    /// The same, the POI turning with the path; `baseRadian` is its heading on a path that is a
    /// single place.
    void moveAndRotateOnPath(const std::vector<MapPoint>& path, float baseRadian,
                             std::uint64_t duration, float cornerRadius = 4.0f,
                             float jumpThreshold = 200.0f);

    // Followers, in label layers of the same map. A follower of the position takes every place
    // that this POI takes; a follower of the transform also every angle that its turns and paths
    // give it. A share that would make a POI follow itself, through any chain, is ignored.

    void sharePositionWithPoi(const std::shared_ptr<Poi>& poi);
    void removeSharePositionWithPoi(const std::shared_ptr<Poi>& poi);
    void shareTransformWithPoi(const std::shared_ptr<Poi>& poi);
    void removeShareTransformWithPoi(const std::shared_ptr<Poi>& poi);
    /// A polygon or polyline of a shape layer; a shape of the dim screen cannot follow.
    void shareTransformWithShape(const std::shared_ptr<Shape>& shape);
    void removeShareTransformWithShape(const std::shared_ptr<Shape>& shape);

    /// None while the engine does not hold the POI.
    std::optional<MapPoint> position() const;
    void setPosition(const MapPoint& position);
    /// Of its icon, in radians.
    double orientation() const;
    void setOrientation(double orientation);
    /// Moves the POI on the screen, right and down, in half-points as its style's sizes are: half
    /// a pixel on a screen of scale 1, one pixel on a screen of scale 2.
    Point pixelOffset() const;
    void setPixelOffset(const Point& offset);

private:
    std::weak_ptr<PoiBase> _weakBase() override { return weak_from_this(); }
};

}  // namespace orvex::maps
