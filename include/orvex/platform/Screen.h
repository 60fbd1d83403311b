#pragma once

namespace orvex::platform {

/// What is known of the screen that maps are shown on.
struct Screen {
    /// The density of a point, where the screen does not tell its real size.
    static constexpr double kPointsPerInch = 96;

    /// The process's screen. Making a `Window` fills it in; without one it has the defaults below,
    /// which a host may change before it initialises an engine. UI thread only. It allocates
    /// nothing, and so never fails.
    static Screen& Main();

    /// Pixels per point.
    double scale = 1;

    /// Gestures are measured in millimetres, by this figure. 0 means unknown.
    double pixelsPerInch = kPointsPerInch;

    /// The refresh rate, in hertz.
    int maximumFramesPerSecond = 60;
};

}  // namespace orvex::platform
