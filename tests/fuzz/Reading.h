#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/readers/ReadingView.h"

namespace orvex::fuzz {

/// The map view of the readers' tests, made once for the process at the first input.
inline test::ReadingView& readingView() {
    static auto* const view = new test::ReadingView({.size = 64});
    return *view;
}

/// Reads a payload as a tile of the test view, picks every mesh that can be picked, and draws the
/// result with a pass of the bundle. The driver must never be asked for what it refuses.
inline void readPickAndDraw(const test::ReadingView::Reader& reader, std::string_view bytes,
                            const std::string& effect) {
    test::ReadingView& map = readingView();
    const auto shape = map.read(*reader, bytes);
    if (shape) {
        for (const auto& mesh : shape->getMeshes()) {
            if (mesh->getPhysicsModel()) {
                map.pick(*mesh, 30, 35);
            }
        }
        map.show({shape}, effect);
    }
    if (const std::string errors = map.gl().takeGLErrors(); !errors.empty()) {
        std::fprintf(stderr, "OpenGL errors after a read: %s\n", errors.c_str());
        std::abort();
    }
}

}  // namespace orvex::fuzz
