#pragma once

#include <string_view>

/// What a map container posts to `platform::NotificationCenter::Default()`, on the UI thread. The
/// sender is the `renderView` of its `OXViewContainer`.
namespace orvex::maps::notification {

/// The engine runs. `kEngineCreateConfigs` follows.
inline constexpr std::string_view kEngineStarted = "ZelEngineStarted";
/// It is time to add views.
inline constexpr std::string_view kEngineCreateConfigs = "ZelEngineCreateConfigs";
/// The engine has stopped, and its views are gone.
inline constexpr std::string_view kEngineStopped = "ZelEngineStopped";

/// Frames have begun, or ceased, to be driven.
inline constexpr std::string_view kEngineRenderingStarted = "ZelEngineRenderingStarted";
inline constexpr std::string_view kEngineRenderingStopped = "ZelEngineRenderingStopped";

/// The drawing surface has a new size.
inline constexpr std::string_view kViewResized = "ZelViewResized";

/// An OpenGL ES container is starting. The others pause until their own next `startRendering`.
inline constexpr std::string_view kEngineStopDrawingOthers = "ZelEngineStopDrawingOthers";

/// A container is being destroyed. An OpenGL ES one posts the first only if its engine still runs.
inline constexpr std::string_view kEngineWillDestroy = "ZelEngineWillDestroy";
inline constexpr std::string_view kEngineDidDestroy = "ZelEngineDidDestroy";

}  // namespace orvex::maps::notification
