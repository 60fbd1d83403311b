#pragma once

#include <orvex/platform/View.h>

#include <cstdint>
#include <span>

#include "base/toolkit/Size.h"

namespace orvex::platform {

/// Draws the pictures of layers into a window. It has a context to itself, which is current for
/// every call and for the destructor.
class Compositor {
public:
    Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    ~Compositor();

    /// Fills the bound frame buffer, which is `size` pixels at `scale` pixels per point.
    void draw(std::span<const PlacedLayer> layers, const base::toolkit::SizeU& size,
              double scale) const;

private:
    std::uint32_t _program;
};

}  // namespace orvex::platform
