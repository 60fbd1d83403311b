#include "bridge/managers/MapLabelManager.h"

#include <gmock/gmock.h>

#include <span>

#include "app/api/ExternalResourceManager.h"
#include "app/api/label/Badge.h"
#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "app/api/map/MapLabelManager.h"
#include "bridge/MapAppModule.h"
#include "support/base/FailingAllocation.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {
namespace {

using Engine = app::api::MapLabelManager;
using testing::ElementsAre;

class BridgedLabels : public testing::Test {
protected:
    BridgedLabels() {
        module->onControllerInitialized();
        engine.addManager<app::api::ExternalResourceManager>(*view);
        labels = engine.addManager<Engine>(*view);
        bridge.createLabelLayer({.layerID = "L"}, "map", {});
        engine.frame();
    }

    TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<Engine> labels;
    std::shared_ptr<bridge::MapAppModule> module =
        std::make_shared<bridge::MapAppModule>(engine.shared());
    bridge::MapLabelManager bridge{module};
    const maps::MapPoint here{127.0, 37.5};
};

TEST_F(BridgedLabels, AStyleArrivesWithItsFlagsInOrderAndItsColoursCut) {
    maps::PerLevelPoiStyle iconOnly{
        .iconStyle = {.enableEntranceTransition = true, .enableExitTransition = false},
        .level = 12};
    maps::PerLevelPoiStyle withText{.level = 5};
    withText.textStyle =
        maps::PoiTextStyle{.transition = {maps::TransitionType::Scale, maps::TransitionType::None},
                           .enableEntranceTransition = false,
                           .enableExitTransition = true,
                           .textLineStyles = {{.textStyle = {.fontColor = {1.0, 0.5, 0.0, 1.0}}}},
                           .textLayouts = {maps::PoiTextLayout::Right, maps::PoiTextLayout::Top}};
    bridge.createPoiStyle({iconOnly, withText}, "s", "map");
    engine.frame();

    const auto& entries = labels->getStyle("s")->getDatas().styles;
    ASSERT_EQ(entries.size(), 2u);
    const auto& five = entries[0];
    const auto& twelve = entries[1];
    EXPECT_EQ(five.level, 5) << "sorted by level";
    EXPECT_EQ(five.unit.text.textLineStyles.at(0).fontColor.getRGBAColor(), 0xFF7F00FFu);
    EXPECT_THAT(five.unit.text.textLayouts, ElementsAre(4u, 1u));
    EXPECT_EQ(five.unit.text.transition, std::pair(2u, 0u));
    EXPECT_FALSE(five.textEntranceEnabled);
    EXPECT_TRUE(five.textExitEnabled);
    EXPECT_EQ(twelve.level, 12);
    EXPECT_TRUE(twelve.unit.text.textLineStyles.empty());
    EXPECT_EQ(twelve.unit.text.transition, std::pair(0u, 0u));
    const std::array flags{twelve.iconExitEnabled, twelve.textExitEnabled,
                           twelve.iconEntranceEnabled, twelve.textEntranceEnabled};
    EXPECT_THAT(flags, ElementsAre(false, false, true, false));
    ASSERT_NE(twelve.unit.icon.symbol, nullptr) << "no picture gives a clear one";

    bridge.createPoiStyle({}, "empty", "map");
    engine.frame();
    EXPECT_EQ(labels->getStyle("empty"), labels->getStyle("unknown")) << "nothing was made";
}

TEST_F(BridgedLabels, ABatchWithTooFewIdsOrAnUnknownLayerTypeMakesNothing) {
    int calls = 0;
    const auto counted = [&](std::span<const bool>) { ++calls; };
    bridge.createPois({"a"}, maps::PoiOptions{}, {here, here}, "L", 0, "map", counted);
    bridge.createPois({"a", "b"}, std::vector<maps::PoiOptions>(1), {here, here}, "L", 0, "map",
                      counted);
    bridge.createPoi("c", {}, here, "L", 2, "map", [&](bool) { ++calls; });
    bridge.removePoi("c", "L", 2, "map", [&] { ++calls; });
    engine.frame();
    engine.finishProcessing();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(labels->getGroup("L")->getLabel("a")->isPlaceholder());
    EXPECT_TRUE(labels->getGroup("L")->getLabel("c")->isPlaceholder());

    bridge.removePoi("never", "L", 0, "map", [&] { ++calls; });
    engine.frame();
    EXPECT_EQ(calls, 1) << "a label layer answers a removal at once, found or not";
}

TEST_F(BridgedLabels, APoiThatCouldNotBeBuiltIsAnsweredSoAndNotKept) {
    maps::PoiOptions options{.styleID = "s"};
    options.addText({"\xFF\xFE", 0});
    std::vector<bool> heard;
    bridge.createPoi("bad", options, here, "L", 0, "map",
                     [&](bool made) { heard.push_back(made); });
    engine.frame();
    engine.finishProcessing();
    EXPECT_EQ(heard, std::vector{false});
    EXPECT_TRUE(labels->getGroup("L")->getLabel("bad")->isPlaceholder());

    // In a batch, each by its place: one good, one that cannot be read, and an id listed twice,
    // which is made once.
    const maps::PoiOptions good{.styleID = "s"};
    std::vector<bool> answered;
    bridge.createPois(
        {"one", "worse", "one"}, std::vector{good, options, good}, {here, here, here}, "L", 0,
        "map", [&](std::span<const bool> built) { answered.assign(built.begin(), built.end()); });
    engine.frame();
    engine.finishProcessing();
    EXPECT_EQ(answered, (std::vector{true, false, true}));
    EXPECT_FALSE(labels->getGroup("L")->getLabel("one")->isPlaceholder());
    EXPECT_TRUE(labels->getGroup("L")->getLabel("worse")->isPlaceholder());
}

TEST_F(BridgedLabels, APoiArrivesWithItsOptionsAndIsReadBack) {
    maps::PoiOptions options{.styleID = "s",
                             .rank = std::int64_t{1} << 40,
                             .clickable = true,
                             .transformType = maps::PoiTransformType::Decal};
    options.addText({"one", 0});
    options.addText({"two", 1});
    int built = 0;
    bridge.createPoi("p", options, {0, 0}, "L", 0, "map", [&](bool made) { built += made; });
    bridge.setPoiPixelOffset({10.5, -3.25}, "p", "L", "map");
    EXPECT_EQ(bridge.getPoiRank("p", "L", 0, "map"), 0) << "the engine has no POI yet";
    engine.frame();
    engine.finishProcessing();
    EXPECT_EQ(built, 1);

    const auto poi = labels->getGroup("L")->getLabel("p");
    EXPECT_EQ(poi->getLabelData().transform.type, 3);
    EXPECT_EQ(poi->getLabelData().texts.lines.at(1).text, "two");
    EXPECT_EQ(poi->getLabelData().texts.lines.at(1).styleIndex, 1);
    EXPECT_EQ(bridge.getPoiRank("p", "L", 0, "map"), std::int64_t{1} << 40);
    EXPECT_TRUE(bridge.getPoiClickable("p", "L", 0, "map"));
    EXPECT_EQ(bridge.getPoiPixelOffset("p", "L", "map").x, 10.5);
    EXPECT_EQ(bridge.getPoiPixelOffset("p", "L", "map").y, -3.25);
    const auto at = bridge.getPoiPosition("p", "L", "map");
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->wgsCoord().longitude, 0.0);
    EXPECT_EQ(bridge.getPoiPosition("q", "L", "map"), std::nullopt);
    EXPECT_FALSE(bridge.getPoiIsShow("p", "L", 7, "map"));
    EXPECT_TRUE(bridge.getLayerVisible("L", 7, "map"));

    // A map that is not there answers nothing, whatever the layer type.
    EXPECT_EQ(bridge.getPoiRank("p", "L", 0, "elsewhere"), 0);
    EXPECT_FALSE(bridge.getPoiClickable("p", "L", 0, "elsewhere"));
    EXPECT_FALSE(bridge.getPoiIsShow("p", "L", 0, "elsewhere"));
    EXPECT_EQ(bridge.getPoiPosition("p", "L", "elsewhere"), std::nullopt);
    EXPECT_EQ(bridge.getPoiPixelOffset("p", "L", "elsewhere").x, 0.0);
    EXPECT_EQ(bridge.getLayerZOrder("L", 0, "elsewhere"), 0);
    EXPECT_FALSE(bridge.getLayerVisible("L", 0, "elsewhere"));
    EXPECT_FALSE(bridge.getLayerVisible("L", 7, "elsewhere"));
}

// A POI takes its own badges all or none where memory is too short for one of them or its
// picture, and the host hears which, in the frame that ran the addition: for each allocation of
// that frame failing in turn, the badges held are both with their pictures, or none, as told, and
// the same addition with memory back adds them.
TEST_F(BridgedLabels, APoiTakesItsBadgesWholeOrNoneWhereMemoryRanShortAndTheHostHearsWhich) {
    bridge.createPoi("p", {.styleID = "s"}, here, "L", 0, "map", {});
    engine.frame();
    engine.finishProcessing();
    const auto poi = labels->getGroup("L")->getLabel("p");
    ASSERT_FALSE(poi->isPlaceholder());
    const auto picture = [](long seed) {
        std::vector<std::uint8_t> pixels(8 * 8 * 4, 200);
        pixels[0] = static_cast<std::uint8_t>(seed);
        pixels[1] = static_cast<std::uint8_t>(seed >> 8);
        return platform::Image::FromPixels(8, 8, pixels);
    };
    // 1 where the POI holds the badge with its picture, 0 where it holds none, 2 where it holds
    // one without.
    const auto held = [&](const std::string& id) {
        const auto badge = poi->getBadge(id);
        if (badge == app::api::label::Badge::GetNullBadge()) {
            return 0;
        }
        const auto& image = dynamic_cast<const app::api::label::Badge&>(*badge).getData().image;
        return image && image->getWidth() == 8 ? 1 : 2;
    };
    int unmade = 0;
    for (long allowed = 0;; ++allowed) {
        const std::string a = "a" + std::to_string(allowed);
        const std::string b = "b" + std::to_string(allowed);
        const std::vector<maps::PoiBadge> badges{{.badgeID = a, .image = picture(2 * allowed)},
                                                 {.badgeID = b, .image = picture(2 * allowed + 1)}};
        int told = 0;
        bool whole = false;
        bridge.addBadges(badges, "p", "L", 0, "map", [&](bool added) {
            ++told;
            whole = added;
        });
        bool failed = false;
        {
            const FailingAllocation failing(allowed);
            engine.frame();
            failed = FailingAllocation::hasFailed();
        }
        engine.frame();
        ASSERT_EQ(told, 1) << "failing from allocation " << allowed;
        EXPECT_EQ(held(a), whole ? 1 : 0) << "failing from allocation " << allowed;
        EXPECT_EQ(held(b), whole ? 1 : 0) << "failing from allocation " << allowed;
        if (!whole) {
            ++unmade;
            bridge.addBadges(badges, "p", "L", 0, "map", [&](bool added) { whole = added; });
            engine.frame();
            EXPECT_TRUE(whole);
            EXPECT_EQ(held(a) + held(b), 2) << "failing from allocation " << allowed;
        }
        if (!failed) {
            EXPECT_TRUE(whole);
            break;
        }
    }
    EXPECT_GT(unmade, 0);
}

}  // namespace
}  // namespace orvex::test
