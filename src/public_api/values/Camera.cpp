/*
 * Builds camera updates as a tagged value: each constructor sets the type and fills just the
 * fields that belong to it, so a reader must check the type before using a field.
 */
#include <orvex/maps/Camera.h>

// The factories that read a map's camera are in the layer of the map view.

namespace orvex::maps {

CameraUpdate::CameraUpdate(const CameraPosition& position, bool orientationOnly)
    : _type(orientationOnly ? CameraUpdateType::Orientation : CameraUpdateType::Position),
      _cameraPosition(position) {}

CameraUpdate::CameraUpdate(const CameraTransform& transform)
    : _type(CameraUpdateType::Transform), _cameraTransform(transform) {}

CameraUpdate::CameraUpdate(const AreaRect& area, std::int64_t levelLimit)
    : _type(CameraUpdateType::Area), _area(area), _levelLimit(levelLimit) {}

CameraUpdate CameraUpdate::make(const CameraPosition& cameraPosition) {
    // The false selects the Position type; an Orientation update comes only from calling the
    // constructor with true.
    return {cameraPosition, false};
}

CameraUpdate CameraUpdate::make(const CameraTransform& transform) {
    return CameraUpdate(transform);
}

CameraUpdate CameraUpdate::make(const AreaRect& area, std::int64_t levelLimit) {
    return {area, levelLimit};
}

}  // namespace orvex::maps
