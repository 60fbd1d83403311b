#pragma once

// The application events of a map view.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/event/Event.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::event {

enum class MapPickEventType : std::uint32_t { Clicked = 0 };

/// The hits of one pick, nearest first, as parallel lists. Its `detail` is the `GestureType` that
/// caused the pick. Getters throw `std::out_of_range` past the end of their list.
class MapPickAppEvent : public base::event::Event {
public:
    using Event::Event;

    void addId(std::string id) { _ids.push_back(std::move(id)); }
    void addName(std::string name) { _names.push_back(std::move(name)); }
    const std::string& getId(std::size_t index) const { return _ids.at(index); }
    const std::string& getName(std::size_t index) const { return _names.at(index); }
    std::size_t getCount() const { return _ids.size(); }

    void setScreenPoint(const math::Vector2d& point) { _screenPoint = point; }
    const math::Vector2d& getScreenPoint() const { return _screenPoint; }

    /// Empties the lists, and only those.
    virtual void clear();

private:
    std::vector<std::string> _ids;
    std::vector<std::string> _names;
    math::Vector2d _screenPoint;
};

class MapLabelAppEvent final : public MapPickAppEvent {
public:
    using MapPickAppEvent::MapPickAppEvent;

    void addGroupId(std::string id) { _groupIds.push_back(std::move(id)); }
    void addPosition(const math::Vector3d& position) { _positions.push_back(position); }
    void addPixelOffset(const math::Vector2f& offset) { _pixelOffsets.push_back(offset); }
    void addType(std::string type) { _types.push_back(std::move(type)); }

    const std::string& getGroupId(std::size_t index) const { return _groupIds.at(index); }
    const math::Vector3d& getPosition(std::size_t index) const { return _positions.at(index); }
    const math::Vector2f& getPixelOffset(std::size_t index) const {
        return _pixelOffsets.at(index);
    }

    /// The name of the label's policy, which the host knows as the id of its layer.
    const std::string& getType(std::size_t index) const { return _types.at(index); }

    void clear() override;

private:
    std::vector<std::string> _groupIds;
    std::vector<math::Vector3d> _positions;
    std::vector<math::Vector2f> _pixelOffsets;
    std::vector<std::string> _types;
};

/// Hits on the meshes of one layer.
class MapSurfaceAppEvent : public MapPickAppEvent {
public:
    using MapPickAppEvent::MapPickAppEvent;

    void addImpactPosition(const math::Vector3d& position) { _impactPositions.push_back(position); }
    const math::Vector3d& getImpactPosition(std::size_t index) const {
        return _impactPositions.at(index);
    }
    void setLayerName(std::string name) { _layerName = std::move(name); }
    const std::string& getLayerName() const { return _layerName; }

    void clear() override;

private:
    std::vector<math::Vector3d> _impactPositions;
    std::string _layerName;
};

class MapObjectAppEvent final : public MapSurfaceAppEvent {
public:
    using MapSurfaceAppEvent::MapSurfaceAppEvent;
};

class MapTerrainAppEvent final : public MapSurfaceAppEvent {
public:
    using MapSurfaceAppEvent::MapSurfaceAppEvent;
};

enum class MapZoneEventType : std::uint32_t { Created = 0, Removed = 1 };

/// A zone, such as a building with floor plans, has come into view or has left it.
class MapZoneAppEvent final : public base::event::Event {
public:
    using Event::Event;

    void clear();

    std::string layerId;
    std::string zoneId;
    std::string detailId;  ///< The one of `detailIds` that is shown.
    std::vector<std::string> detailIds;
};

}  // namespace orvex::app::event
