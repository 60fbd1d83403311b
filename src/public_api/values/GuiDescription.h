#pragma once

#include <orvex/maps/GuiComponents.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <memory>
#include <string>

// What a GUI item describes, apart from the item itself. The item owns its description and writes
// it; the bridge shares it and reads it in the frame in which it builds the engine's GUI.

namespace orvex::maps {

/// What every kind of GUI has.
struct GuiDescription {
    virtual ~GuiDescription() = default;

    std::string name;
    std::int64_t zOrder = 0;
};

/// A panel fixed to the screen.
struct SpriteGuiDescription : GuiDescription {
    /// The root of the components; never null.
    std::shared_ptr<GuiLayout> main;
    /// The point of the screen that `position` counts from.
    GuiAlignment origin{1, 1};
    /// Points.
    Point position{0, 0};
    /// Radians, about the screen's normal.
    double orientation = 0;
};

}  // namespace orvex::maps
