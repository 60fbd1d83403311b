#pragma once

#include <memory>

#include "app/IViewInfo.h"

namespace orvex::test {

/// The height from which the camera of a bare view first looks down on the origin.
inline constexpr double kBareCameraHeight = 1500.0;

/// The information for a map view that asks no service for anything. Its view manager has a real
/// registry and real application events, but no API managers and no configurations. Each
/// `createView` gives the view a new flat Web Mercator terrain, and no layers or passes.
std::shared_ptr<app::config::IViewInfo> makeBareViewInfo();

}  // namespace orvex::test
