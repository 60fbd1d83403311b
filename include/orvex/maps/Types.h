#pragma once

#include <orvex/platform/Color.h>
#include <orvex/platform/Geometry.h>
#include <orvex/platform/LanguageCode.h>

#include <cstdint>
#include <memory>

namespace orvex::platform {
class Image;
}

namespace orvex::maps {

using platform::Color;
using platform::EdgeInsets;
using platform::Image;
using platform::LanguageCode;
using platform::Point;
using platform::Rect;
using platform::Size;
using ImagePtr = std::shared_ptr<const Image>;

/// The kind of a view.
enum class MapType : std::int64_t {
    Map = 0,
    Wayscape = 1,  ///< A street-level panorama.
};

/// The gestures that can be switched off, or pinned to the view's centre.
enum class GestureType : std::int64_t {
    OneFingerSingleTap = 0,
    OneFingerDoubleTap = 1,  ///< Zooms in by one level.
    TwoFingerSingleTap = 2,  ///< Zooms out by one level.
    TwoFingerDoubleTap = 3,
    LongTap = 4,
    Pan = 5,
    Rotate = 6,
    Zoom = 7,  ///< The pinch.
    Tilt = 8,
    LongTapAndDrag = 9,
    RotateZoom = 10,
    TapAndPan = 11,  ///< The one-finger zoom: tap, then drag up or down.
    None = 17,
};

/// What moved the camera.
enum class MoveBy : std::int64_t {
    OneFingerDoubleTap = 0,
    TwoFingerSingleTap = 1,
    Pan = 2,
    Rotate = 3,
    Zoom = 4,
    Tilt = 5,
    LongTapAndDrag = 6,
    RotateZoom = 7,
    TapAndPan = 8,
    NoGesture = 9,  ///< A call of the application, or anything else that is not the user's hand.
};

/// How something was tapped.
enum class ClickType : std::int64_t {
    Tap = 0,
    DoubleTap = 1,
    LongPress = 2,
    Other = 3,
};

/// The size of the map's own labels.
enum class PoiScaleType : std::int64_t {
    Small = 0,       ///< 0.8 times the regular size.
    Regular = 1,     ///< The default.
    Large = 2,       ///< 1.25 times.
    ExtraLarge = 3,  ///< 1.5 times.
};

/// What has just happened to an animated GUI component.
enum class AnimationState : std::int64_t {
    Started = 0,
    Stopped = 1,  ///< Also when it has played as often as it was to.
    Paused = 2,
    Resumed = 3,
    Unknown = 4,
};

}  // namespace orvex::maps
