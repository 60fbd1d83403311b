#pragma once

#include <cstdint>

#include "app/api/ApiManagerBase.h"
#include "base/event/Subscription.h"
#include "base/toolkit/Rectangle.h"
#include "math/algebra/Vector2.h"

namespace orvex::app::api {

enum class PanoramaGlobalAttributeEventType : std::uint32_t {
    SaveDataModeChanged = 0,
};

/// The settings of a panorama view that several of its parts read: the camera's tilt range, the
/// save-data mode, and a virtual viewport with an inner margin. A map view has a manager of its
/// own under the same name. Frame thread only.
class PanoramaGlobalAttributeManager final
    : public NamedApiManager<PanoramaGlobalAttributeManager> {
public:
    static constexpr std::string_view _Name = "map_global_attribute_manager";
    using NamedApiManager::NamedApiManager;
    using Rectangle = base::toolkit::RectangleI;

    /// Radians. Nothing keeps the minimum below the maximum. Enabling resets both.
    double getMaxTilt() const { return _maxTilt; }
    void setMaxTilt(double tilt) { _maxTilt = static_cast<float>(tilt); }
    double getMinTilt() const { return _minTilt; }
    void setMinTilt(double tilt) { _minTilt = static_cast<float>(tilt); }

    /// Announced to this manager's listeners when it changes.
    void setSaveDataMode(bool save);
    bool getSaveDataMode() const { return _saveDataMode; }

    /// Pixels inside the virtual viewport.
    void setViewportMargin(std::int32_t left, std::int32_t right, std::int32_t top,
                           std::int32_t bottom);

    /// In the coordinates of the surface; kept relative to the view's viewport.
    void setVirtualViewport(const Rectangle& rectangle);

    const Rectangle& getVirtualViewport() const { return _virtualViewport; }
    const Rectangle& getViewportWithMargin() const { return _viewportWithMargin; }
    const math::Vector2d& getVirtualViewportCenter() const { return _virtualViewportCenter; }

private:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;

    void _fitToViewport();
    void _recompute();

    std::int32_t _left = 0;
    std::int32_t _right = 0;
    std::int32_t _top = 0;
    std::int32_t _bottom = 0;
    Rectangle _viewportWithMargin;
    float _maxTilt = 0;
    float _minTilt = 0;
    Rectangle _virtualViewport;
    math::Vector2d _virtualViewportCenter;
    bool _saveDataMode = false;
    base::event::Subscription _viewportChanged;
};

}  // namespace orvex::app::api
