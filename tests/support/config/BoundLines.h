#pragma once

namespace orvex::test {

/// What the bounds of tiles, labels, meshes, pictures, bodies and the view's cover say when they
/// are met: a payload's labels ("may take") and the labels of the process ("are left out") among
/// them, the bodies of the process ("finds no room"), and a tile let go for a nearer one ("gives
/// its room").
inline constexpr const char* kBoundLines[] = {
    "waits to be drawn",
    "waits for its turn",
    "are left out",
    "may take",
    "may cover",
    "may make",
    "drawn only in part",
    "could not be shown",
    "a feature is left out",
    "limit label renderable count",
    "finds no room",
    "gives its room",
};

}  // namespace orvex::test
