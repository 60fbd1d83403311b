#pragma once

#include <cstdint>
#include <string>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::maps {
class MapPoint;
struct InfoWindowDescription;
}  // namespace orvex::maps

namespace orvex::bridge {

struct HostedView;

/// What the commands of the GUI bridge manager do to a view's info windows, in the frame in which
/// they run. The engine knows a window by its name with "iw_" in front. A name that the view does
/// not hold changes nothing; only a show with a camera callback still reports the callback.
class InfoWindowTasks {
public:
    InfoWindowTasks() = delete;

    static constexpr std::uint32_t kAutoMoveMilliseconds = 300;

    /// "iw_" followed by `name`.
    static std::string engineName(const std::string& name);

    /// Adds and shows the window, unless it has no stretched body: that is refused with a warning,
    /// and the answer is false.
    static bool create(const HostedView& view, const maps::InfoWindowDescription& window);
    /// Replaces the window by a new one, shown, which keeps the z-order of the description. A
    /// refused description leaves the old window as it was, and the answer is false.
    static bool update(const HostedView& view, const maps::InfoWindowDescription& window);
    static void remove(const HostedView& view, const std::string& name);
    /// With `autoMove`, first pans the camera so that the window comes into the viewport; with
    /// `callback`, the map hears of the camera's arrival, also when nothing moves, or `untaken`
    /// runs in its place where the show failed before the camera took it on.
    static void show(const HostedView& view, const std::string& name, bool autoMove, bool callback,
                     const CameraUntaken& untaken);
    static void hide(const HostedView& view, const std::string& name);
    static void moveAt(const HostedView& view, const std::string& name,
                       const maps::MapPoint& target, std::uint32_t milliseconds);
    static void setZOrder(const HostedView& view, const std::string& name, std::int32_t zOrder);
    static void setPosition(const HostedView& view, const std::string& name,
                            const maps::MapPoint& position);
    static bool isShow(const HostedView& view, const std::string& name);
};

}  // namespace orvex::bridge
