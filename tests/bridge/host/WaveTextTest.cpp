/*
 * Puts wave texts on a map over a pale park and judges them by the dark pixels in a snapshot of
 * the window. The fixture registers the style "road" and the layer "names" first, because `add`
 * refers to both. A test adds a text, waits for its build callback, shows or hides it, and then
 * compares what `ink` reads. Clearing the layer and a failed build are checked by using the same
 * id again.
 */
#include "support/base/LogCapture.h"
#include "support/host/Lakeside.h"
#include "support/platform/Pixels.h"

namespace orvex::test {
namespace {

using maps::MapPoint;
using maps::WaveText;

/// Dark text on the pale park.
bool isInk(std::uint32_t rgba) {
    // The pixel holds red in its top byte, then green, then blue; alpha in the low byte is
    // ignored. The text colour 0x202020 gives 0x20 in each channel, well under the limit of 0x80.
    const auto channel = [&](int shift) { return (rgba >> shift) & 0xFF; };
    return channel(24) < 0x80 && channel(16) < 0x80 && channel(8) < 0x80;
}

class HostedWaveTexts : public testing::Test {
protected:
    HostedWaveTexts() {
        host.start();
        map = addMap(host, kPark, 15);
        labels = map->getLabelManager();
        maps::TextStyle text;
        text.fontSize = 20;
        text.fontColor = maps::Color::Hex(0x202020);
        labels->addWaveTextStyle({.styleID = "road", .styles = {{.textStyle = text}}});
        layer = labels->addLabelLayer({.layerID = "names"});
    }

    /// A line across the middle of the screen, from `from` to `to` in points.
    std::vector<MapPoint> line(double from, double to) const {
        return {map->getPosition({from, 150}), map->getPosition({(from + to) / 2, 150}),
                map->getPosition({to, 150})};
    }

    // Returns the handle that `addWaveText` gave, once the build callback has run. The callback
    // ignores its argument, so a test that expects a failed build calls the layer itself.
    std::shared_ptr<WaveText> add(const std::string& id, std::vector<MapPoint> points) {
        bool built = false;
        auto text = layer->addWaveText(
            {.styleID = "road", .itemID = id, .text = "Elm Road", .points = std::move(points)},
            [&](const std::shared_ptr<WaveText>&) { built = true; });
        EXPECT_TRUE(world.runUntil([&] { return built; }));
        return text;
    }

    /// The dark pixels of the window, row by row.
    std::vector<bool> ink() {
        // Settling first lets pending layout and drawing reach the window before the snapshot is
        // taken.
        host.settle();
        const auto picture = world.window.snapshot();
        std::vector<bool> dark;
        for (std::uint32_t y = 0; y < picture->height(); ++y) {
            for (std::uint32_t x = 0; x < picture->width(); ++x) {
                dark.push_back(isInk(pixelAt(*picture, x, y)));
            }
        }
        return dark;
    }

    static int count(const std::vector<bool>& dark) {
        return static_cast<int>(std::ranges::count(dark, true));
    }

    // Declared first, so it is there before the world and the host are made and outlives both. The
    // host refers to `world` and must come after it.
    LogCapture log;
    Lakeside world;
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
    std::shared_ptr<maps::LabelManager> labels;
    std::shared_ptr<maps::LabelLayer> layer;
};

TEST_F(HostedWaveTexts, AreDrawnAlongTheirLineOnceShownTheRightWayUp) {
    const auto text = add("elm", line(80, 320));
    EXPECT_EQ(count(ink()), 0) << "a new text is hidden";
    EXPECT_FALSE(text->isShow());
    text->show();
    const auto eastwards = ink();
    EXPECT_GT(count(eastwards), 10);
    EXPECT_TRUE(text->isShow());
    if (std::getenv("ORVEX_PICTURES")) {
        (void)world.window.snapshot()->writePng("wave-text.png");
    }

    // The same line drawn the other way reads the same.
    layer->removeWaveText("elm");
    // The points now run from x = 320 to 80. The whole pictures are compared, so place and shape
    // must match as well as the amount of ink.
    const auto back = add("mle", line(320, 80));
    back->show();
    EXPECT_EQ(ink(), eastwards);

    // The new text is laid out on the processing thread, which `ink` waits for.
    back->changeTextAndStyle("Elm Road and Oak Lane", "road");
    EXPECT_GT(count(ink()), count(eastwards)) << "the longer text takes more ink";
    back->hide();
    EXPECT_EQ(count(ink()), 0);
}

TEST_F(HostedWaveTexts, ClearingTheLayerTakesThemWithItsPois) {
    add("elm", line(80, 320))->show();
    ASSERT_GT(count(ink()), 10);
    layer->clearAllItems();
    EXPECT_EQ(count(ink()), 0);
    EXPECT_EQ(layer->getWaveText("elm"), nullptr);
    EXPECT_TRUE(layer->getAllWaveTexts().empty());

    const auto again = add("elm", line(80, 320));
    ASSERT_NE(again, nullptr) << "the id is free again";
    again->show();
    EXPECT_GT(count(ink()), 10);
    EXPECT_EQ(log.count("WaveText ID already exists."), 0);
}

TEST_F(HostedWaveTexts, OneThatCouldNotBeBuiltLeavesItsLayerAndIsMadeAgainUnderItsId) {
    int calls = 0;
    std::shared_ptr<WaveText> heard;
    const auto unreadable = layer->addWaveText(
        {.styleID = "road", .itemID = "elm", .text = "\xFF\xFE", .points = line(80, 320)},
        [&](const std::shared_ptr<WaveText>& made) {
            ++calls;
            heard = made;
        });
    ASSERT_NE(unreadable, nullptr);
    // Waits on `calls` and not on `heard`, since null is both the starting value of `heard` and
    // the answer expected from a failed build.
    EXPECT_TRUE(world.runUntil([&] { return calls > 0; }));
    EXPECT_EQ(heard, nullptr);
    EXPECT_EQ(layer->getWaveText("elm"), nullptr);

    const auto again = add("elm", line(80, 320));
    ASSERT_NE(again, nullptr);
    again->show();
    EXPECT_GT(count(ink()), 10);
    EXPECT_EQ(log.count("WaveText ID already exists."), 0);
}

}  // namespace
}  // namespace orvex::test
