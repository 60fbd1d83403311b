/*
 * Puts POIs into a layer of a hosted map and checks their life from making to removal: building
 * one or many, showing, hiding, tapping, moving into view, and dropping in an animation. Unless it
 * is refused, a POI object is returned at once, but the engine builds it over later frames and
 * reports through a callback, so tests let the host settle before they look at the outcome. Icons
 * and badges are plain colours, and a count of matching pixels tells which picture was drawn and
 * whether it was drawn whole.
 */
#include <algorithm>
#include <cstdlib>

#include "support/base/LogCapture.h"
#include "support/host/Lakeside.h"
#include "support/platform/Pixels.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;
using maps::LabelLayer;
using maps::OrvexMap;
using maps::Poi;
using testing::ElementsAre;
using Texts = std::vector<std::string>;

constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;
/// The icon of 40 x 30 pixels, on a screen of scale 1: half the size at which styles are written.
constexpr int kIconPixels = 20 * 15;

maps::ImagePtr solid(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        // Highest byte first: 0xFF0000FF becomes FF 00 00 FF, red, green, blue and alpha.
        for (const int shift : {24, 16, 8, 0}) {
            pixels.push_back(static_cast<std::uint8_t>(rgba >> shift));
        }
    }
    return maps::Image::FromPixels(width, height, std::move(pixels));
}

/// A red icon of 40 x 30 pixels with dark text below, fading in and out.
maps::PerLevelPoiStyle redIcon(std::int64_t level = 0, std::uint32_t width = 40) {
    maps::PoiTextStyle text{.textLineStyles = {{}}};
    return {.iconStyle = {.symbol = solid(width, 30, kRed)}, .textStyle = text, .level = level};
}

struct Diary : maps::OrvexMapEventDelegate {
    void poiDidTappedWithOrvexMap(OrvexMap&, const std::string& layerID, const std::string& poiID,
                                  const maps::MapPoint&) override {
        entries.push_back("delegate " + layerID + "/" + poiID);
    }
    Texts entries;
};

class HostedPois : public testing::Test {
protected:
    HostedPois() {
        host.start();
        map = addMap(host, kPark, 15);
        map->setEventDelegate(diary);
        labels = map->getLabelManager();
        labels->addPoiStyle({.styleID = "red", .styles = {redIcon()}});
        layer = labels->addLabelLayer({.layerID = "shops", .zOrder = 5});
    }

    /// How many pixels of the window are red.
    int countRed() { return count(kRed); }

    /// How many pixels of the window are of the colour.
    int count(std::uint32_t rgba) {
        // Counting settles the host, so builds and fades that were under way are over afterwards.
        // Tests rely on this: a state in between has to be read before the count.
        host.settle();
        const auto picture = world.window.snapshot();
        int count = 0;
        for (std::uint32_t y = 0; y < picture->height(); ++y) {
            for (std::uint32_t x = 0; x < picture->width(); ++x) {
                count += pixelAt(*picture, x, y) == rgba;
            }
        }
        return count;
    }

    maps::PoiOptions shop(const std::string& id) const {
        maps::PoiOptions options{.styleID = "red", .itemID = id, .clickable = true};
        options.addText({"Corner shop"});
        options.addText({"open late"});
        return options;
    }

    /// A POI "falling" in the park, shown and settled.
    std::shared_ptr<Poi> shownFallingPoi() {
        const auto poi = layer->addPoi({.styleID = "red", .itemID = "falling"}, kPark);
        poi->show();
        host.settle();
        return poi;
    }

    /// A drop of thirty points that takes ten seconds a fall.
    static maps::DropAnimationEffect tenSecondDrop() {
        maps::DropAnimationEffect effect(30.0f);
        effect.setInterpolation({.duration = 10000});
        return effect;
    }

    LogCapture log;
    Lakeside world;
    TestHost host{world};
    const std::shared_ptr<Diary> diary = std::make_shared<Diary>();
    std::shared_ptr<OrvexMap> map;
    std::shared_ptr<maps::LabelManager> labels;
    std::shared_ptr<LabelLayer> layer;
};

TEST_F(HostedPois, APoiAppearsWhenShownAnswersTapsAndFadesWhenHidden) {
    int built = 0;
    const auto poi = layer->addPoi(
        shop("corner"), kPark, [&](const std::shared_ptr<Poi>& made) { built += made != nullptr; });
    EXPECT_EQ(countRed(), 0) << "a POI starts hidden";
    EXPECT_EQ(built, 1);
    poi->show();
    EXPECT_EQ(countRed(), kIconPixels);
    EXPECT_EQ(world.colorAt({200, 150}), kRed);
    EXPECT_TRUE(poi->isShow());

    Texts heard;
    map->addPoisTappedEventHandler(diary, [&](const maps::PoisInteractionEventParam& tap) {
        heard.push_back("map " + tap.layerID + "/" + tap.poiID);
    });
    poi->addPoiTappedEventHandler(diary, [&](const maps::PoiInteractionEventParam& tap) {
        heard.push_back(std::string("poi ") + (tap.poiItem == poi ? "itself" : "another"));
    });
    world.tap({200, 150});
    EXPECT_THAT(heard, ElementsAre("map shops/corner", "poi itself"));
    EXPECT_THAT(diary->entries, ElementsAre("delegate shops/corner"));

    poi->hide();
    // Two frames are too few for the fade to finish, so the middle pixel is a blend of icon and
    // park. The count that follows settles the host and ends the fade.
    world.frame();
    world.frame();
    const std::uint32_t fading = world.colorAt({200, 150});
    EXPECT_NE(fading, kRed);
    EXPECT_NE(fading, kParkColor) << "it fades";
    EXPECT_EQ(countRed(), 0);
    EXPECT_EQ(world.colorAt({200, 150}), kParkColor);
    EXPECT_FALSE(poi->isShow());
}

TEST_F(HostedPois, ASecondPoiOfOneIdIsRefusedAtOnce) {
    const auto first = layer->addPoi(shop("a"), kPark);
    int calls = 0;
    // Starts as the first POI, so a null afterwards proves that the callback was handed null. No
    // frame runs in between: the refusal comes within the call.
    std::shared_ptr<Poi> given = first;
    EXPECT_EQ(layer->addPoi(shop("a"), kLake,
                            [&](const std::shared_ptr<Poi>& poi) {
                                ++calls;
                                given = poi;
                            }),
              nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(given, nullptr);
    EXPECT_EQ(log.count("Poi ID already exists."), 1u);
    EXPECT_EQ(layer->getPoi("a"), first);
    first->show();
    EXPECT_EQ(countRed(), kIconPixels) << "the first stays where it was";
}

TEST_F(HostedPois, APoiThatCouldNotBeBuiltLeavesItsLayerAndIsMadeAgainUnderItsId) {
    maps::PoiOptions unreadable{.styleID = "red", .itemID = "corner"};
    // These bytes are not valid UTF-8. The layer returns a POI all the same, because the failure
    // comes up later, in the build; the callback then gets null and the layer gives up the id.
    unreadable.addText({"\xFF\xFE"});
    int calls = 0;
    std::shared_ptr<Poi> heard;
    const auto poi = layer->addPoi(unreadable, kPark, [&](const std::shared_ptr<Poi>& made) {
        ++calls;
        heard = made;
    });
    ASSERT_NE(poi, nullptr);
    poi->show();
    EXPECT_EQ(countRed(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard, nullptr);
    EXPECT_EQ(layer->getPoi("corner"), nullptr);
    EXPECT_TRUE(layer->getAllPois().empty());

    const auto again = layer->addPoi(shop("corner"), kPark);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(layer->getPoi("corner"), again);
    again->show();
    EXPECT_EQ(countRed(), kIconPixels);
}

TEST_F(HostedPois, APoiOfABatchThatCouldNotBeBuiltLeavesItsLayerAndIsMadeAgainUnderItsId) {
    maps::PoiOptions unreadable{.styleID = "red", .itemID = "corner"};
    unreadable.addText({"\xFF\xFE"});
    using Heard = std::optional<std::vector<std::shared_ptr<Poi>>>;
    int calls = 0;
    Heard heard;
    // The returned list has an entry for each options, in order, even for the one that will fail;
    // the callback later gets just those that were built, here "market" alone.
    const auto made = layer->addPois(std::vector{unreadable, shop("market")},
                                     std::vector{kPark, kLake}, [&](const Heard& pois) {
                                         ++calls;
                                         heard = pois;
                                     });
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(made->size(), 2u);
    host.settle();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(heard.has_value());
    ASSERT_EQ(heard->size(), 1u);
    EXPECT_EQ(heard->front()->itemID(), "market");
    EXPECT_EQ(layer->getPoi("corner"), nullptr);
    EXPECT_EQ(layer->getPoi("market"), made->at(1));

    // One options for every place: none is built.
    Heard none = std::vector<std::shared_ptr<Poi>>{};
    // When nothing could be built the callback gets nullopt, not an empty list; none starts as an
    // empty list so that the two can be told apart.
    const auto batch = layer->addPois(unreadable, std::vector{kPark, kLake},
                                      [&](const Heard& pois) { none = pois; });
    ASSERT_EQ(batch.size(), 2u);
    host.settle();
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(layer->getPoi(batch[0]->itemID()), nullptr);
    EXPECT_EQ(layer->getPoi(batch[1]->itemID()), nullptr);
    EXPECT_EQ(layer->getAllPois().size(), 1u);

    const auto again = layer->addPoi(shop("corner"), kPark);
    ASSERT_NE(again, nullptr);
    again->show();
    EXPECT_EQ(countRed(), kIconPixels);
}

TEST_F(HostedPois, ABatchWhoseListsDifferInLengthMakesNothing) {
    int calls = 0;
    bool none = false;
    // Two options against one place: the whole batch is refused within the call, with nullopt
    // returned and passed on, and even "x", which had a place, is not made.
    const auto made = layer->addPois(std::vector{shop("x"), shop("y")}, std::vector{kPark},
                                     [&](const auto& pois) {
                                         ++calls;
                                         none = !pois.has_value();
                                     });
    EXPECT_FALSE(made.has_value());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(none);
    EXPECT_EQ(layer->getPoi("x"), nullptr);

    const auto batch = layer->addPois(shop("ignored"), std::vector{kPark, kPark});
    ASSERT_EQ(batch.size(), 2u);
    // One options for several places cannot lend its id to them all, so "ignored" is dropped and
    // each id is put together from "agp", the layer's id and a number, here 0 and 1.
    EXPECT_EQ(batch[0]->itemID(), "agpshops0");
    EXPECT_EQ(batch[1]->itemID(), "agpshops1");
}

TEST_F(HostedPois, AnUnknownPoiReadsAsNothingWhateverWasSetOnIt) {
    const auto poi = layer->addPoi(shop("gone"), kPark);
    host.settle();
    layer->removePoi("gone");
    // The object outlives its POI in the engine. Setting values on it is allowed but has no
    // effect, and reading gives false, 0 or no position; the same setRank on a living POI below
    // does take hold.
    poi->show();
    poi->setRank(7);
    poi->setClickable(true);
    host.settle();
    EXPECT_FALSE(poi->isShow());
    EXPECT_EQ(poi->rank(), 0);
    EXPECT_FALSE(poi->clickable());
    EXPECT_FALSE(poi->position().has_value());

    const auto other = layer->addPoi(shop("here"), kPark);
    other->setRank(3);
    host.settle();
    EXPECT_EQ(other->rank(), 3);
    EXPECT_THAT(other->position(), testing::Optional(IsAt(kPark, 1e-6)));
}

TEST_F(HostedPois, WhatTheHostChangesAfterACallReachesNothing) {
    maps::PoiStyle wide{.styleID = "wide", .styles = {redIcon(0, 60)}};
    labels->addPoiStyle(wide);
    // The edits to wide, options, badge and texts are made after the call that took them. If one
    // got through, the icon would be 5 pixels across instead of 30, the badge up to 20 x 20
    // instead of 5 x 5, or the rank 9 instead of 4.
    wide.styles.front().iconStyle.symbol = solid(10, 30, kRed);
    wide.styles.front().level = 30;

    auto options = shop("copied");
    options.styleID = "wide";
    options.rank = 4;
    const auto poi = layer->addPoi(options, kPark);
    options.styleID = "red";
    options.rank = 9;
    options.texts.clear();
    maps::PoiBadge badge{.badgeID = "b", .image = solid(10, 10, kBlue), .offset = {2.0, 0.0}};
    poi->addBadge(badge);
    badge.image = solid(40, 40, kBlue);
    std::vector<maps::PoiText> texts{{"second"}};
    poi->changeTextAndStyle(texts, "wide", false);
    texts.front().text = "changed";
    poi->show();
    // 60 x 30 pixels at half size give 30 x 15 red ones; the full count also shows that the badge
    // lies clear of the icon.
    EXPECT_EQ(countRed(), 30 * 15) << "the wide icon";
    const int blue = count(kBlue);
    EXPECT_GT(blue, 0);
    EXPECT_LE(blue, 5 * 5) << "the small badge";
    EXPECT_EQ(poi->rank(), 4);
}

TEST_F(HostedPois, ShowingWithAMoveBringsAPoiIntoViewAndCallsBackOnce) {
    // A little east of the window's right edge.
    const maps::MapPoint beyond{kPark.wgsCoord().longitude + 0.02, 37.5};
    const auto poi = layer->addPoi(shop("far"), beyond);
    host.settle();
    int arrived = 0;
    poi->showWithAutoMove([&] { ++arrived; });
    // The move begins with this frame; it is still under way after a further 250 ms and over by
    // 450 ms.
    world.frame();
    world.runFor(std::chrono::milliseconds(250));
    EXPECT_EQ(arrived, 0) << "still moving";
    world.runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(countRed(), kIconPixels);
    EXPECT_EQ(arrived, 1);

    int lost = 0;
    layer->removePoi("far");
    const auto before = centreOf(*map);
    poi->showWithAutoMove([&] { ++lost; });
    host.settle();
    EXPECT_EQ(lost, 1) << "a POI that the engine lacks moves nothing, but still calls back";
    EXPECT_THAT(centreOf(*map), IsAt(before, 1e-9));
}

TEST_F(HostedPois, ATapHandlerMayRemoveThePoisLayer) {
    const auto poi = layer->addPoi(shop("corner"), kPark);
    poi->show();
    host.settle();
    int taps = 0;
    poi->addPoiTappedEventHandler(diary, [&](const maps::PoiInteractionEventParam&) {
        ++taps;
        // The layer goes while its POI's tap is still being handed out, so the dispatch has to get
        // through without the layer.
        labels->removeLabelLayer("shops");
    });
    world.tap({200, 150});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(countRed(), 0);
}

TEST_F(HostedPois, ADropFallsThirtyPointsThreeTimesAndCallsBackOnceAfterTheLast) {
    const auto poi = shownFallingPoi();
    maps::DropAnimationEffect effect = tenSecondDrop();
    effect.setPlayCount(3);
    const auto drop = labels->addPoiAnimator("drop", effect);
    ASSERT_NE(drop, nullptr);
    int calls = 0;
    // Comparing with drop counts a call just when it names the right animator. drop is captured by
    // reference: a copy inside its own callback would keep the animator alive as long as it holds
    // the callback.
    drop->setStopCallback(
        [&](const std::shared_ptr<maps::Animator>& stopped) { calls += stopped == drop; });
    drop->addPoi(poi);
    drop->start();
    world.frame();
    EXPECT_TRUE(drop->isStart());
    EXPECT_EQ(world.colorAt({200, 120}), kRed) << "shown 30 points above its place";
    EXPECT_EQ(world.colorAt({200, 150}), kParkColor);

    // The fall has covered 15 of its 30 points, from 120 to 135. The icon is 15 pixels tall, so it
    // clears both the start and the resting place.
    world.frame(5000ms);
    EXPECT_EQ(world.colorAt({200, 135}), kRed) << "half-way down";
    EXPECT_EQ(world.colorAt({200, 120}), kParkColor);
    EXPECT_EQ(world.colorAt({200, 150}), kParkColor);
    if (std::getenv("ORVEX_PICTURES")) {
        (void)world.window.snapshot()->writePng("poi-drop.png");
    }

    world.frame(5000ms);
    // The falls end at 10, 20 and 30 seconds: the frame before reaches the first end, this one the
    // second, and the next stops at 29, a second before the last.
    world.frame(10000ms);
    world.frame(9000ms);
    EXPECT_TRUE(drop->isStart()) << "the third fall is under way";
    world.frame(1000ms);
    EXPECT_FALSE(drop->isStart());
    EXPECT_EQ(calls, 0) << "the callback is a command of the next frame";
    world.frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(countRed(), kIconPixels);
    EXPECT_EQ(world.colorAt({200, 150}), kRed) << "at rest";
    // Counting presented frames shows whether the map still draws: with nothing moving, a second
    // of running must present none.
    const auto presented = [&] { return host.container->renderView()->layer()->presentCount(); };
    const std::uint64_t before = presented();
    world.runFor(1000ms);
    EXPECT_EQ(presented(), before) << "the map rests once the drop is over";
    EXPECT_EQ(calls, 1);
}

TEST_F(HostedPois, ADropRemovedMidwayByItsManagerStopsAndCallsBackOnce) {
    const auto poi = shownFallingPoi();
    const maps::DropAnimationEffect effect = tenSecondDrop();
    const std::function<void(maps::LabelManager&)> removals[] = {
        [](maps::LabelManager& manager) { manager.removePoiAnimator("drop"); },
        [](maps::LabelManager& manager) { manager.clearAllPoiAnimators(); },
    };
    for (const auto& remove : removals) {
        SCOPED_TRACE(&remove == removals ? "removed" : "cleared");
        const auto drop = labels->addPoiAnimator("drop", effect);
        int calls = 0;
        drop->setStopCallback(
            [&](const std::shared_ptr<maps::Animator>& stopped) { calls += stopped == drop; });
        drop->addPoi(poi);
        drop->start();
        world.frame();
        // A fifth of the first fall, so the icon is well above its place when the animator goes;
        // it must still end on that place.
        world.frame(2000ms);
        ASSERT_TRUE(drop->isStart());
        remove(*labels);
        world.runFor(1000ms);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(world.colorAt({200, 150}), kRed) << "at rest on its place";
    }
}

TEST_F(HostedPois, AMapRemovedWithBuildsUnderWayLeavesThemBehind) {
    std::vector<maps::MapPoint> places(500, kPark);
    int calls = 0;
    // Empty until the view is destroyed, which tells a view that stayed alive from one that went
    // with no callback yet made.
    std::optional<int> callsAtRemoval;
    host.delegate->onViewWillDestroyed = [&](maps::ViewBase&) { callsAtRemoval = calls; };
    // The build waits until the frames have asked for it.
    const auto letGo = host.holdProcessing();
    layer->addPois(shop("many"), places, [&](const auto&) { ++calls; });
    world.runFor(std::chrono::milliseconds(100));
    letGo();
    // The build is done and its completion queued, ahead of the view's release.
    host.awaitProcessing();
    host.controller.removeView(map->viewName());
    map.reset();
    labels.reset();
    host.settle();
    ASSERT_TRUE(callsAtRemoval.has_value());
    // Whether the completion ran before the removal is left open; what counts is that calls does
    // not grow afterwards.
    EXPECT_EQ(calls, *callsAtRemoval) << "no completion after the map has gone";
}

}  // namespace
}  // namespace orvex::test
