/*
 * Draws the test town on the OpenGL ES and the Metal device and compares the pictures pixel by
 * pixel, then builds one technique twice on Metal and looks up the targets its view is left with.
 * Each picture comes from a town of its own, opened, aimed and settled, so that the devices share
 * no state. A tolerance per channel and a bound on the share of differing pixels let rounding
 * pass.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

#include "app/config/builder/MetalRenderingInfoMaker.h"
#include "graphics/metal/MetalGraphicsDevice.h"
#include "graphics/metal/MetalRenderingManager.h"
#include "support/config/TownView.h"

namespace orvex::app::config {
namespace {

using test::Picture;
using test::TestDevice;
using test::TownView;

/// The share of pixels whose channels differ by more than `tolerance`.
double differing(const Picture& a, const Picture& b, int tolerance) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const image::Color p = a.at(x, y), q = b.at(x, y);
            // The largest gap of the three channels decides, alpha left out: (10, 20, 30) against
            // (10, 50, 28) gives 30, which a tolerance of 24 counts.
            const int d =
                std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                          std::abs(p.getBlue() - q.getBlue())});
            count += d > tolerance ? 1 : 0;
        }
    }
    // `b` is read at `a`'s coordinates, so it must be at least as large.
    return static_cast<double>(count) / (a.width() * a.height());
}

Picture draw(TestDevice device, int level, double tilt, const std::string& name) {
    TownView town({.width = 480, .height = 360, .device = device});
    town.open();
    town.lookAt(level, tilt);
    Picture picture = town.settle();
    if (const char* folder = std::getenv("ORVEX_PICTURES")) {
        picture.writePng(std::string(folder) + "/" + name + ".png");
    }
    return picture;
}

// Both devices run the same shaders on the same driver; only rounding may differ, at the edges.
TEST(MetalMap, TheTownLooksAsOnOpenGLESFlatAndTilted) {
    for (const auto& [level, tilt] : {std::pair{16, 0.0}, std::pair{17, 45.0}}) {
        const std::string name = "town-" + std::to_string(level) + "-" + std::to_string(int(tilt));
        const Picture gles = draw(TestDevice::OpenGLES, level, tilt, name + "-gles");
        const Picture metal = draw(TestDevice::Metal, level, tilt, name + "-metal");
        ASSERT_EQ(metal.width(), gles.width());
        // Of 480 x 360 = 172,800 pixels, fewer than 1,728 may differ.
        EXPECT_LT(differing(gles, metal, 24), 0.01) << name;
        // Two blank pictures would agree as well, so the ground's colour has to show.
        EXPECT_GT(metal.count(0xF2EFE9FF, 2), 0) << name << ": nothing of the ground shows";
    }
}

// A technique built again, as a change of view information does, brings its own targets.
TEST(MetalMap, ATechniqueBuiltAgainReplacesTheViewsTargets) {
    TownView town({.width = 64,
                   .height = 48,
                   .bundleOverrides = {{"svc/config/techniques/targeted", R"({
                        "render_targets": [{"type": "texture", "name": "picture"}],
                        "render_pass": [{"render_target": 1, "operations": []},
                                        {"render_target": 0, "operations": []}]})"}},
                   .device = TestDevice::Metal});
    town.open();
    const auto& manager =
        *dynamic_cast<graphics::MetalGraphicsDevice&>(*town.view->getGraphicsDevice())
             .getRenderingManager();
    for (int build = 0; build < 2; ++build) {
        ASSERT_TRUE(builder::MetalRenderingInfoMaker::MakeTechnique(*town.view, "targeted"));
        // The one declared texture is target 1 after either build; a build that added its target
        // beside the old one would leave a target 2.
        EXPECT_NE(manager.findRenderTarget(town.view.get(), 1), nullptr) << build;
        EXPECT_EQ(manager.findRenderTarget(town.view.get(), 2), nullptr) << build;
    }
}

}  // namespace
}  // namespace orvex::app::config
