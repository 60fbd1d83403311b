#pragma once

#include <cstdint>

#include "app/api/ApiManagerBase.h"

namespace orvex::app::api {

enum class GlobalAttributeEventType : std::uint32_t {
    HeightScaleChanged = 1,
    SaveDataModeChanged = 2,
};

/// The settings of a map that several parts of the engine read.
/// The bridge's `MapGlobalAttributeManager` (`bridge/managers/MapGlobalAttributeManager.h`) turns
/// the host's calls into calls of this one.
class MapGlobalAttributeManager final : public NamedApiManager<MapGlobalAttributeManager> {
public:
    static constexpr std::string_view _Name = "map_global_attribute_manager";
    using NamedApiManager::NamedApiManager;

    /// Stretches buildings and all else that has a height. Announced even if it is unchanged.
    void setMapHeightScale(float scale);
    float getMapHeightScale() const { return _heightScale; }

    void setSaveDataMode(bool save);
    bool getSaveDataMode() const { return _saveDataMode; }

    /// Radians from looking straight down. The camera meets new limits at its next move.
    void setMaxTilt(double tilt) { _maxTilt = static_cast<float>(tilt); }
    double getMaxTilt() const { return _maxTilt; }
    void setMinTilt(double tilt) { _minTilt = static_cast<float>(tilt); }
    double getMinTilt() const { return _minTilt; }

private:
    void _doInitialize() override;

    float _maxTilt = 0.0f;
    float _minTilt = 0.0f;
    float _heightScale = 1.0f;
    bool _saveDataMode = false;
};

}  // namespace orvex::app::api
