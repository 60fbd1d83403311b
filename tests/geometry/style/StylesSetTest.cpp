/*
 * Drives the style sets of lines and labels and the managers that hold them through their
 * factories and a map view. Sets are created, initialized and named, then handed to a manager that
 * answers lookups by name. The tests pin down what a lookup gives when a name is unknown, repeated
 * or already removed, and when a set or its textures end. The last test swaps sets on one thread
 * while another reads them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "content/Json.h"
#include "geometry/IGeometryManager.h"
#include "geometry/style/LabelStyleFactory.h"
#include "geometry/style/StyleBuilder.h"
#include "geometry/style/StyleFactory.h"
#include "graphics/device/IGraphicsDevice.h"
#include "support/image/Texels.h"
#include "support/map/MapView.h"
#include "support/math/Matchers.h"

namespace orvex::geometry::style {
namespace {

using factory::LabelStyleFactory;
using factory::StyleFactory;

// Returns the pointer it was given, so a set can be created, set up and passed on in one
// expression.
template <typename Set>
std::shared_ptr<Set> named(std::shared_ptr<Set> set, const std::string& name) {
    set->initialize();
    set->setName(name);
    return set;
}

TEST(StylesSet, KeepsTheFirstCollectionOfANameAndFallsBackOnAPaleRoad) {
    const auto set = named(StyleFactory::CreateStylesSet(), "base");
    const auto first = StyleFactory::CreatePalleteStyles("roads");
    const auto second = StyleFactory::CreatePalleteStyles("roads");
    set->addStyles(first);
    set->addStyles(second);
    EXPECT_EQ(set->getStyles("roads"), first);
    EXPECT_NE(first->getImage(), nullptr);
    // The second collection of the name is dropped untouched, so it never gains an image.
    EXPECT_EQ(second->getImage(), nullptr);

    set->release(nullptr);
    // A second release must do no harm.
    set->release(nullptr);
    EXPECT_FALSE(set->isValid());
    const auto fallback = set->getStyles("roads");
    ASSERT_EQ(fallback->getImage()->getSize(), image::ImageData::Size(1, 4));
    EXPECT_EQ(test::texelAt(*fallback->getImage(), 0, 0), 0xFFFCCBFFu);
    EXPECT_EQ(test::texelAt(*fallback->getImage(), 0, 2), 0x0A0100FFu);
    // Id 42 was never defined and lands on the first of the four rows, whose middle is 0.5 / 4 =
    // 0.125.
    EXPECT_THAT(fallback->getStyle(42)->getCenterUv(), test::IsNear(0.5, 0.125, 1e-6));
}

TEST(StyleManager, AViewGivesStylesTheirLevelsAndScaleAndTakesTheirTexturesBack) {
    const test::MapView map({.screenScale = 3});
    const auto file = content::parseJson(R"({"style_set": [
        {"category_id": "roads", "type": "LOD_set"},
        {"category_id": "names", "type": "label", "styles": {"1": {}}}]})");
    const auto [lines, labels] = builder::StyleBuilder::BuildStylesSet(map.view(), *file, 1);
    const auto roads = lines->getStyles("roads");
    EXPECT_EQ(roads->getStyle(0)->getSize().x, 22) << "the terrain has levels 0 to 21";
    EXPECT_EQ(labels->getStyles("names")->getStyle(1)->getData(0).scale, 1.5f);

    IStyleManager& manager = *map.view().getGeometryManager()->getStyleManager();
    lines->setName("base");
    manager.addStylesSet(lines);
    // Held weakly, so that the test itself doesn't keep the texture alive. The next line would
    // fail if the styles had not kept it.
    const std::weak_ptr texture = roads->getTexture(map.view().getGraphicsDevice());
    EXPECT_EQ(roads->getTexture(map.view().getGraphicsDevice()), texture.lock());
    const std::weak_ptr fallbackTexture =
        lines->getStyles("unknown")->getTexture(map.view().getGraphicsDevice());

    // `lines` and `roads` are still held here, so the textures can only expire because clearing
    // releases them.
    manager.clear();
    EXPECT_TRUE(texture.expired());
    EXPECT_TRUE(fallbackTexture.expired());
    EXPECT_FALSE(lines->isValid());
    EXPECT_EQ(manager.getStylesSet("base")->getName(), "default");
}

TEST(LabelStyle, MapsTwentyFiveLevelsToItsEntries) {
    // Each digit is the index of the entry that a level reads. With 5, 10, 15, levels 0 to 9 read
    // entry 0, as nothing precedes it. With 15, 20, 3, the last entry takes all from level 3 on,
    // and a start of 25 is past the end.
    const std::pair<std::vector<int>, std::string> cases[] = {
        {{5, 10, 15}, "0000000000111112222222222"},
        {{15, 20, 3}, "0002222222222222222222222"},
        {{0, 24, 25}, "0000000000000000000000001"},
        {{}, "0000000000000000000000000"},
    };
    for (const auto& [levels, expected] : cases) {
        PerLevelLabelStyleDatas entries(levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            entries[i].level = levels[i];
            // The padding serves as a marker that tells which entry was read.
            entries[i].data.padding = i;
        }
        const auto style = LabelStyleFactory::CreatePerLevelStyle(entries);
        std::string actual;
        for (std::uint32_t level = 0; level < 25; ++level) {
            actual += std::to_string(static_cast<int>(style->getData(level).padding));
        }
        EXPECT_EQ(actual, expected);
        EXPECT_THROW(style->getData(25), std::out_of_range);
    }
}

TEST(LabelStyleManager, ReleaseEndsTheDefaultSetAndClearTheOthers) {
    const auto manager = LabelStyleFactory::CreateStyleManager(nullptr);
    manager->initialize();
    const auto fallback = manager->getDefaultStylesSet();
    const auto pois = named(LabelStyleFactory::CreateStylesSet(), "pois");
    manager->addStylesSet(pois);
    manager->addStylesSet(named(LabelStyleFactory::CreateStylesSet(), "pois"));
    // Removing by the default's name leaves it in place, as the next lookup shows.
    manager->removeStylesSet("default");
    EXPECT_EQ(manager->getStylesSet("unknown"), fallback);

    manager->release();
    EXPECT_FALSE(fallback->isValid());
    EXPECT_EQ(manager->getStylesSet("pois"), pois);
    EXPECT_TRUE(pois->isValid());

    manager->clear();
    EXPECT_FALSE(pois->isValid());
    // With the default set already released, a missing name gives null instead of a fallback.
    EXPECT_EQ(manager->getStylesSet("pois"), nullptr);
}

/// Tile readers look sets up on their workers while the frame thread changes the map's style.
template <typename Factory>
void swapSetsUnderAReader() {
    const auto manager = Factory::CreateStyleManager(nullptr);
    manager->initialize();

    std::atomic<int> lookups = 0;
    // Declared after the manager and the counter, so it is stopped and joined before either is
    // destroyed.
    const std::jthread reader([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            EXPECT_NE(manager->getStylesSet("night")->getStyles("roads"), nullptr);
            ++lookups;
        }
    });
    // Goes on until both counts reach 500, so a reader that starts late still overlaps with the
    // swaps.
    for (int swaps = 0; swaps < 500 || lookups < 500; ++swaps) {
        const auto set = named(Factory::CreateStylesSet(), "night");
        manager->addStylesSet(set);
        manager->removeStylesSet(set);
    }
    EXPECT_EQ(manager->getStylesSet("night"), manager->getDefaultStylesSet());
}

TEST(StyleManagers, AnswerWorkersWhileSetsComeAndGo) {
    swapSetsUnderAReader<StyleFactory>();
    swapSetsUnderAReader<LabelStyleFactory>();
}

}  // namespace
}  // namespace orvex::geometry::style
