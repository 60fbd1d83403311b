/*
 * Runs a map's info windows and their drop animators on a simulated screen, and checks them
 * through pixel colours, flags and callbacks. The fixture starts a host, adds a map and builds a
 * window whose body and tail have plain colours, so that one sampled pixel tells which part stands
 * there. Tests change things through the layer, the window, the animator or the engine's protocol,
 * and the change shows once frames have run. host.settle() serves where just the end state counts,
 * while world.frame() and world.runFor() step the clock where a glide or drop is looked at midway.
 * An expectation placed between a call and the next frame therefore checks the state before the
 * engine acted.
 */
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "public_api/values/protocols/MapGuiManagerProtocol.h"
#include "support/base/LogCapture.h"
#include "support/host/Lakeside.h"

namespace orvex::test {
namespace {

using maps::InfoWindow;
using namespace std::chrono_literals;
using maps::MapPoint;
using maps::Point;

// Red, green, blue and alpha from the highest byte down, which is the order solid() writes them
// in.
constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;
constexpr std::uint32_t kGreen = 0x00FF00FF;
/// At a screen scale of 2, as the fixture has it, one half-point is one pixel.
constexpr double kScale = 2;

// Fills an image with one colour by writing four bytes a pixel, highest byte first: kRed,
// 0xFF0000FF, becomes FF 00 00 FF. A 40 by 40 image thus holds 6400 bytes.
maps::ImagePtr solid(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        for (const int shift : {24, 16, 8, 0}) {
            pixels.push_back(static_cast<std::uint8_t>(rgba >> shift));
        }
    }
    return maps::Image::FromPixels(width, height, std::move(pixels));
}

/// A stretched body of 40 by 40 pixels: 20 by 20 points.
std::shared_ptr<maps::GuiImage> body(std::uint32_t rgba) {
    auto image = std::make_shared<maps::GuiImage>("body");
    image->image = solid(40, 40, rgba);
    image->setImageStretch({.top = 4, .left = 4, .bottom = 4, .right = 4});
    return image;
}

// Handlers in the tests push into the same entries as these delegate methods do, so the list shows
// which of the two was called first. The stop positions are kept apart because they are compared
// with a tolerance.
struct Diary : maps::GuiEventDelegate {
    void guiDidTapped(maps::GuiBase& gui, const std::string& componentName) override {
        entries.push_back("delegate tap " + gui.name() + " " + componentName);
    }
    void guiMoveDidStopped(maps::GuiBase& gui, const MapPoint& position) override {
        entries.push_back("delegate " + gui.name());
        stops.push_back(position);
    }

    std::vector<std::string> entries;
    std::vector<MapPoint> stops;
};

/// A map at the cafe, on a screen of scale 2, and a window on bare ground beside it: a blue tail of
/// 10 by 10 points whose bottom centre is its place, 10 points under a red body of 20 by 20.
class HostedInfoWindows : public testing::Test {
protected:
    // The order matters: the map must have settled before a screen point is turned into a map
    // position, and place must be set before window() is called, since window() falls back on it.
    HostedInfoWindows() {
        host.start();
        map = addMap(host, kCafe);
        host.settle();
        layer = map->getGuiManager()->infoWindowLayer();
        place = map->getPosition(centre);
        cafe = window("cafe", kRed);
    }

    // The window is made but put in no layer, so a test can still change or hide it before the map
    // first sees it. Without `at` it stands on the fixture's place, which makes two such windows
    // cover each other exactly.
    std::shared_ptr<InfoWindow> window(const std::string& name, std::uint32_t rgba,
                                       const std::optional<MapPoint>& at = std::nullopt) const {
        auto made = InfoWindow::make(name);
        made->setBody(body(rgba));
        auto tail = std::make_shared<maps::GuiImage>("tail");
        tail->image = solid(20, 20, kBlue);
        made->setTail(tail);
        // The offset counts in pixels: 20 of them are the 10 points of the tail's height. The tail
        // so covers 0 to 10 points above the place and the body 10 to 30, and bodyAt and tailAt
        // sample the middles at 20 and 5.
        made->setBodyOffset({0, -20});
        made->setPosition(at.value_or(place));
        return made;
    }

    /// The body's middle and the tail's, from the window's place on the screen.
    std::uint32_t bodyAt(const Point& place) const { return world.colorAt(place + Point{0, -20}); }
    std::uint32_t tailAt(const Point& place) const { return world.colorAt(place + Point{0, -5}); }

    /// Where the window's tail stands `lift` points above its place, and nothing stands on it.
    bool raisedBy(const Point& place, double lift) const {
        // With a lift of 15 the tail's foot is 15 points up, so the samples lie 20 and 35 points
        // above the place. The third sample, 2 points above the place, would still be blue if the
        // tail had stayed down or been drawn twice.
        const Point raised = place + Point{0, -lift};
        return bodyAt(raised) == kRed && tailAt(raised) == kBlue &&
               world.colorAt(place + Point{0, -2}) == kGroundColor;
    }

    /// A drop from 30 points, of `duration` milliseconds a play.
    std::shared_ptr<maps::InfoWindowAnimator> dropOf(const std::string& id, std::uint32_t duration,
                                                     std::uint64_t plays = 1,
                                                     bool hideAtStop = false) const {
        // The fall is even in time: after t milliseconds of a play the window is 30 * (1 - t /
        // duration) points up. The tests take their expected heights from this.
        maps::DropAnimationEffect drop(30.0f);
        drop.setInterpolation({.duration = duration});
        drop.setPlayCount(plays);
        drop.setHideAtStop(hideAtStop);
        return map->getGuiManager()->addInfoWindowAnimator(id, drop);
    }

    // A count that stands still over a stretch of time shows that the map has stopped drawing.
    std::uint64_t presented() const {
        return host.container->renderView()->layer()->presentCount();
    }

    // Writes a picture for a person to look at, and just when ORVEX_PICTURES is set. The result of
    // the write is dropped, so a failed write does not fail a test.
    void picture(const char* name) const {
        if (std::getenv("ORVEX_PICTURES")) {
            (void)world.window.snapshot()->writePng(name);
        }
    }

    // The order of these members counts: host is built from world, so world must come first and is
    // destroyed last. The initialiser of centre runs before the constructor's body, which already
    // uses it.
    Lakeside world{{400, 300}, kScale};
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
    std::shared_ptr<maps::InfoWindowLayer> layer;
    std::shared_ptr<InfoWindow> cafe;
    /// Right of the cafe and its label.
    const Point centre{260, 120};
    MapPoint place;
};

TEST_F(HostedInfoWindows, AWindowStandsOnItsPlaceAsTheCameraMoves) {
    EXPECT_FALSE(cafe->isShow()) << "in no layer";
    layer->addInfoWindow(cafe);
    EXPECT_FALSE(cafe->isShow()) << "the map has it only from the next frame";
    host.settle();
    EXPECT_TRUE(cafe->isShow());
    EXPECT_TRUE(layer->visible());
    EXPECT_EQ(bodyAt(centre), kRed);
    EXPECT_EQ(tailAt(centre), kBlue);
    // The four ground samples lie just outside the edges: the body reaches 30 points up and 10 to
    // each side, the tail 5 to each side and nothing below the place. A window drawn too large or
    // shifted by a few points would colour one of them.
    EXPECT_EQ(world.colorAt(centre + Point{0, 3}), kGroundColor) << "below its place";
    EXPECT_EQ(world.colorAt(centre + Point{0, -33}), kGroundColor) << "above the body";
    EXPECT_EQ(world.colorAt(centre + Point{14, -20}), kGroundColor) << "beside the body";
    EXPECT_EQ(world.colorAt(centre + Point{8, -5}), kGroundColor) << "beside the tail";
    picture("info-window.png");

    // The drag starts on the window's place and carries that piece of ground to {120, 200}, so the
    // window has to turn up exactly there.
    world.drag(centre, {120, 200});
    host.settle();
    EXPECT_EQ(bodyAt({120, 200}), kRed);
    EXPECT_EQ(tailAt({120, 200}), kBlue);
    EXPECT_EQ(bodyAt(centre), kGroundColor);
}

TEST_F(HostedInfoWindows, HiddenShownRemovedAndTheWholeLayer) {
    layer->addInfoWindow(cafe);
    host.settle();
    cafe->hide();
    host.settle();
    EXPECT_FALSE(cafe->isShow());
    EXPECT_EQ(bodyAt(centre), kGroundColor);

    cafe->show();
    host.settle();
    EXPECT_EQ(bodyAt(centre), kRed);

    layer->setVisible(false);
    host.settle();
    EXPECT_FALSE(layer->visible());
    EXPECT_TRUE(cafe->isShow()) << "a window keeps its own showing";
    EXPECT_EQ(bodyAt(centre), kGroundColor);
    layer->setVisible(true);
    host.settle();
    EXPECT_EQ(bodyAt(centre), kRed);

    // A fresh window that was never added is passed on purpose: the layer goes by the name and not
    // by the object.
    layer->removeInfoWindow(InfoWindow::make("cafe"));
    host.settle();
    EXPECT_FALSE(layer->isInfoWindowExist("cafe")) << "removed by its name";
    EXPECT_FALSE(cafe->viewName());
    EXPECT_EQ(bodyAt(centre), kGroundColor);

    // The same object goes in again after its removal, so a removed window must stay usable.
    layer->addInfoWindow(cafe);
    layer->addInfoWindow(window("park", kGreen, kPark));
    host.settle();
    EXPECT_EQ(layer->getAllInfoWindows().size(), 2u);
    layer->clear();
    host.settle();
    EXPECT_TRUE(layer->getAllInfoWindows().empty());
    EXPECT_FALSE(cafe->isShow());
    EXPECT_EQ(bodyAt(centre), kGroundColor);
}

TEST_F(HostedInfoWindows, ASecondWindowOfATakenNameIsNotAdded) {
    layer->addInfoWindow(cafe);
    // It has the same place as the first but a green body, so a twin that took over or was drawn
    // on top would show in the colour.
    const auto twin = window("cafe", kGreen);
    layer->addInfoWindow(twin);
    host.settle();
    EXPECT_EQ(layer->getInfoWindow("cafe"), cafe);
    EXPECT_FALSE(twin->viewName());
    EXPECT_FALSE(twin->isShow());
    EXPECT_EQ(bodyAt(centre), kRed);
}

TEST_F(HostedInfoWindows, WhatChangesBeforeTheNextFrameIsWhatAppears) {
    layer->addInfoWindow(cafe);
    // The image is swapped after the window was added but before a frame has run, so red never
    // gets to the screen.
    cafe->body()->image = solid(40, 40, kGreen);
    host.settle();
    EXPECT_EQ(bodyAt(centre), kGreen);

    cafe->body()->image = solid(40, 40, kRed);
    host.settle();
    EXPECT_EQ(bodyAt(centre), kGreen) << "only with updateGui";
    // Hidden first, so that the update has two things to show: the new image and the window
    // itself.
    cafe->hide();
    cafe->updateGui();
    host.settle();
    EXPECT_TRUE(cafe->isShow()) << "an update shows the window again";
    EXPECT_EQ(bodyAt(centre), kRed);
}

TEST_F(HostedInfoWindows, AWindowWithoutAStretchedBodyIsRefusedWithOneWarning) {
    const auto plain = std::make_shared<maps::GuiImage>("plain");
    plain->image = solid(12, 12, kGreen);
    struct Case {
        const char* what;
        std::shared_ptr<maps::GuiImage> body;
    };
    for (const Case& bad : {Case{"no body", nullptr}, Case{"an unstretched body", plain}}) {
        SCOPED_TRACE(bad.what);
        // Made anew in each round, so that the counts cover one refusal and a warning repeated on
        // later frames would be noticed.
        LogCapture log;
        const auto refused = InfoWindow::make("refused");
        refused->setBody(bad.body);
        refused->setPosition(place);
        layer->addInfoWindow(refused);
        host.settle();
        EXPECT_EQ(log.count("[W][API]"), 1u);
        EXPECT_EQ(log.count("refused"), 1u);
        EXPECT_FALSE(refused->isShow());
        EXPECT_EQ(bodyAt(centre), kGroundColor);
        // Both rounds use the same name, and a layer does not take a second window of a taken
        // name.
        layer->removeInfoWindow("refused");
    }

    layer->addInfoWindow(cafe);
    host.settle();
    LogCapture log;
    // Here a valid window is already on the map when its body becomes unfit, so the refusal must
    // not tear down what is shown.
    cafe->setBody(plain);
    cafe->updateGui();
    host.settle();
    EXPECT_EQ(log.count("[W][API]"), 1u);
    EXPECT_TRUE(cafe->isShow()) << "a refused update leaves the old window";
    EXPECT_EQ(bodyAt(centre), kRed);
}

TEST_F(HostedInfoWindows, ATapOnAButtonOfTheBodyNamesItAndNotTheGround) {
    auto button = std::make_shared<maps::GuiButton>("ok");
    button->image = solid(40, 40, kGreen);
    button->pressedImage = solid(40, 40, kBlue);
    cafe->setBody(button);
    layer->addInfoWindow(cafe);
    // A sprite may share the window's name, as it lives in another layer. Its handler is there to
    // catch a tap that is sent on by name alone.
    const auto sprite = maps::SpriteGui::make("cafe");
    map->getGuiManager()->spriteGuiLayer()->addSpriteGui(sprite);
    host.settle();
    EXPECT_EQ(bodyAt(centre), kGreen);

    const auto diary = std::make_shared<Diary>();
    cafe->setDelegate(diary);
    cafe->addTapEventHandler(diary, [](Diary& d, const maps::GuiInteractionEventParam& tap) {
        d.entries.push_back("handler tap " + tap.gui->name() + " " + tap.guiComponentName);
    });
    sprite->addTapEventHandler(diary, [](Diary& d, const maps::GuiInteractionEventParam&) {
        d.entries.push_back("the sprite of the same name");
    });
    int ground = 0;
    map->addTerrainTappedEventHandler(diary, [&](const auto&) { ++ground; });
    // 20 points above the place is the middle of the button. The later tap, 20 points below the
    // place, misses the window, and proves that the ground handler does work and that its earlier
    // zero means something.
    world.tap(centre + Point{0, -20});
    EXPECT_THAT(diary->entries,
                testing::ElementsAre("handler tap cafe ok", "delegate tap cafe ok"));
    EXPECT_EQ(ground, 0);
    world.tap(centre + Point{0, 20});
    EXPECT_EQ(ground, 1);
}

TEST_F(HostedInfoWindows, AGlideEndsWithTheMoveEventWhereItStopped) {
    layer->addInfoWindow(cafe);
    host.settle();
    const auto diary = std::make_shared<Diary>();
    cafe->setDelegate(diary);
    std::vector<MapPoint> heard;
    cafe->addMoveEndEventHandler(diary, [&](const maps::GuiMoveEventParam& param) {
        diary->entries.push_back("handler " + param.gui->name());
        heard.push_back(param.position);
    });
    const MapPoint target = map->getPosition({100, 220});

    // The frame after the call lets the engine take up the glide. The 250 milliseconds that follow
    // leave it about halfway, off both its start and its target, and 300 more carry it past its
    // 500.
    cafe->moveAt(target, 500);
    world.frame();
    world.runFor(std::chrono::milliseconds(250));
    EXPECT_TRUE(diary->entries.empty()) << "still gliding";
    EXPECT_NE(bodyAt(centre), kRed);
    EXPECT_NE(bodyAt({100, 220}), kRed);
    world.runFor(std::chrono::milliseconds(300));
    EXPECT_THAT(diary->entries, testing::ElementsAre("handler cafe", "delegate cafe"));
    ASSERT_EQ(heard.size(), 1u);
    // The handler and the delegate are told the target, though the window's own position, checked
    // further down, is still the old one.
    EXPECT_THAT(heard[0], IsAt(target, 1e-6));
    EXPECT_THAT(diary->stops[0], IsAt(target, 1e-6));
    host.settle();
    EXPECT_EQ(bodyAt({100, 220}), kRed);
    picture("info-window-moved.png");

    EXPECT_THAT(*cafe->position(), IsAt(place)) << "a glide leaves the position";
    cafe->updateGui();
    host.settle();
    EXPECT_EQ(bodyAt(centre), kRed) << "so that an update puts the window back";

    // Clearing the position first must do no harm: both calls fall before the next frame, and the
    // window ends up at the later one.
    cafe->setPosition(std::nullopt);
    cafe->setPosition(target);
    host.settle();
    EXPECT_EQ(bodyAt({100, 220}), kRed);
    EXPECT_EQ(diary->entries.size(), 2u) << "a jump is no glide";
}

TEST_F(HostedInfoWindows, ShowingWithAutoMoveBringsTheWindowIntoView) {
    // At 395 on a screen 400 points wide, the right half of the body, 10 points, would reach to
    // 405 and be cut off.
    const MapPoint beyond = map->getPosition({395, 150});
    const auto far = window("far", kRed, beyond);
    layer->addInfoWindow(far);
    // Hidden before its first frame, so that the call below has to show the window as well as move
    // the camera.
    far->hide();
    host.settle();
    int arrived = 0;
    far->showWithAutoMove([&] { ++arrived; });
    world.frame();
    // The callback belongs to the end of the move and not to the call, so it must still be silent
    // at this point.
    world.runFor(std::chrono::milliseconds(150));
    EXPECT_EQ(arrived, 0) << "still moving";
    world.runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(arrived, 1);
    host.settle();
    EXPECT_TRUE(far->isShow());
    // The window's rectangle, 20 points and 50 pixels of room wide, stands on its place by its
    // bottom centre: the place is now 22.5 points in from the right edge.
    EXPECT_EQ(bodyAt({377, 150}), kRed);
    // With its place at 377.5 the body ends at 387.5, so 392 is bare ground between the window and
    // the screen's edge.
    EXPECT_EQ(world.colorAt({392, 130}), kGroundColor);
    picture("info-window-auto-move.png");
    EXPECT_EQ(arrived, 1);
}

TEST_F(HostedInfoWindows, ShowingAWindowThatTheMapLacksMovesNothingButCallsBack) {
    // It has no body, so the map refuses it although the layer was given it.
    const auto refused = InfoWindow::make("refused");
    refused->setPosition(kPark);
    layer->addInfoWindow(refused);
    host.settle();
    const MapPoint before = centreOf(*map);
    int calls = 0;
    refused->showWithAutoMove([&] { ++calls; });
    // The callback may be left out. This second call must neither fail nor run the first one's
    // callback again.
    refused->showWithAutoMove();
    host.settle();
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(centreOf(*map), IsAt(before, 1e-9));
    EXPECT_FALSE(refused->isShow());
}

TEST_F(HostedInfoWindows, TheZOrderHoldsThroughAnUpdate) {
    const auto over = window("over", kGreen);
    layer->addInfoWindow(cafe);
    layer->addInfoWindow(over);
    // Both windows stand on the same place, so the colour there tells which is on top. The first
    // one added gets the higher order, so that the order of adding cannot give the right answer by
    // chance.
    cafe->setZOrder(7);
    over->setZOrder(3);
    host.settle();
    EXPECT_EQ(bodyAt(centre), kRed);
    cafe->updateGui();
    host.settle();
    EXPECT_EQ(cafe->zOrder(), 7);
    EXPECT_EQ(bodyAt(centre), kRed) << "still over the window of z-order 3";
    over->setZOrder(8);
    host.settle();
    EXPECT_EQ(bodyAt(centre), kGreen);
}

TEST_F(HostedInfoWindows, ANameThatTheMapLacksChangesNothing) {
    // Goes past the layer and straight to the engine's protocol, since the layer's own classes
    // work with windows they know.
    const auto gui = map->engineInterface()->fetch<bridge::MapGuiManagerProtocol>();
    ASSERT_TRUE(gui);
    layer->addInfoWindow(cafe);
    host.settle();
    for (const std::string name : {"ghost", "iw_cafe", ""}) {
        gui->showInfoWindow(name, false, false, "map", {});
        gui->setInfoWindowZOrder(name, 9, "map");
        gui->setInfoWindowPosition(name, kPark, "map");
        gui->moveInfoWindow(name, kPark, 100, "map");
        gui->removeInfoWindow(name, "map");
    }
    // The calls above take effect in frames, so the flags are read in a loop of their own once the
    // map has settled. One loop would ask before anything could have gone wrong.
    host.settle();
    for (const std::string name : {"ghost", "iw_cafe", ""}) {
        EXPECT_FALSE(gui->getInfoWindowIsShow(name, "map")) << name;
    }
    gui->hideInfoWindow("ghost", "map");
    // Here the view is unknown as well as the window.
    gui->showInfoWindow("nobody", true, false, "nowhere", {});
    host.settle();
    EXPECT_TRUE(cafe->isShow());
    EXPECT_EQ(bodyAt(centre), kRed);
}

TEST_F(HostedInfoWindows, AWindowWhoseMapHasGoneSendsNothingAndCallsNothingBack) {
    layer->addInfoWindow(cafe);
    host.settle();
    host.controller.removeView("map");
    // Drops the fixture's own pointer too, so that just the window object is left to call into.
    map.reset();
    host.settle();
    int calls = 0;
    // Unlike a refused window on a living map, which does call back, this one has no engine left
    // to answer, and its callback stays silent.
    cafe->showWithAutoMove([&] { ++calls; });
    cafe->moveAt(kPark, 100);
    cafe->setPosition(kPark);
    cafe->setZOrder(3);
    cafe->updateGui();
    host.settle();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(cafe->isShow());
}

TEST_F(HostedInfoWindows, ADropThatLandedJustBeforeItsMapWentCallsNothingBack) {
    layer->addInfoWindow(cafe);
    host.settle();
    const auto drop = dropOf("drop", 400);
    int calls = 0;
    drop->setStopCallback([&](const std::shared_ptr<maps::Animator>&) { ++calls; });
    drop->addInfoWindow(cafe);
    drop->start();
    // The first frame starts the drop and the second moves the clock by its full 400 milliseconds.
    // The stop is then due but not yet told, and the view is removed in that gap.
    world.frame();
    world.frame(400ms);
    EXPECT_EQ(tailAt(centre), kBlue) << "it has landed, and calls back in the next frame";
    EXPECT_EQ(calls, 0);
    // The host may keep its map after removing it.
    host.controller.removeView("map");
    host.settle();
    EXPECT_EQ(calls, 0);
}

TEST_F(HostedInfoWindows, ADropOfTwoPlaysFallsTwiceCallsBackOnceAndLetsTheMapRest) {
    layer->addInfoWindow(cafe);
    host.settle();
    const auto drop = dropOf("drop", 800, 2);
    ASSERT_TRUE(drop);
    int calls = 0;
    drop->setStopCallback([&](const std::shared_ptr<maps::Animator>& animator) {
        EXPECT_EQ(animator, drop);
        ++calls;
    });
    drop->addInfoWindow(cafe);
    drop->start();
    EXPECT_FALSE(drop->isStart()) << "the engine starts it in the next frame";
    // The clock of the drop starts with this frame. The steps of 400 milliseconds after it fall at
    // the middle and the end of each play of 800, at 15 and 0 points.
    world.frame();
    EXPECT_TRUE(drop->isStart());
    EXPECT_TRUE(raisedBy(centre, 30)) << "a window starts as high as the drop";
    world.frame(400ms);
    EXPECT_TRUE(raisedBy(centre, 15));
    picture("info-window-drop.png");
    world.frame(400ms);
    EXPECT_EQ(tailAt(centre), kBlue) << "the first fall lands";
    world.frame(400ms);
    EXPECT_TRUE(raisedBy(centre, 15)) << "the second falls from the top";
    EXPECT_EQ(calls, 0);
    world.frame(400ms);
    // The second play has ended in the frame before, at 1600 milliseconds. The stop callback comes
    // one frame later, so this extra frame is needed.
    world.frame();
    EXPECT_FALSE(drop->isStart());
    EXPECT_EQ(calls, 1);
    host.settle();
    EXPECT_EQ(bodyAt(centre), kRed);
    EXPECT_EQ(tailAt(centre), kBlue);

    const std::uint64_t before = presented();
    world.runFor(1s);
    EXPECT_EQ(presented(), before) << "a finished drop keeps the map drawing";
    EXPECT_EQ(calls, 1);

    // It glides after its drop.
    const MapPoint target = map->getPosition({100, 220});
    // A window that an animator has finished with must be free to move again, with nothing left
    // that holds it to its old place.
    cafe->moveAt(target, 300);
    world.frame();
    world.runFor(400ms);
    host.settle();
    EXPECT_EQ(bodyAt({100, 220}), kRed);
    EXPECT_EQ(bodyAt(centre), kGroundColor);
}

TEST_F(HostedInfoWindows, AStopPutsTheWindowsBackAndCallsBackOnce) {
    const auto park = window("park", kGreen, map->getPosition({120, 150}));
    layer->addInfoWindow(cafe);
    layer->addInfoWindow(park);
    host.settle();
    const auto drop = dropOf("slow", 5000);
    // Differs from the other animator just in hideAtStop, so that one stop can be compared with
    // the other.
    const auto hiding = dropOf("hiding", 5000, 1, true);
    int calls = 0;
    for (const auto& animator : {drop, hiding}) {
        animator->setStopCallback([&](const std::shared_ptr<maps::Animator>&) { ++calls; });
    }
    drop->addInfoWindow(cafe);
    hiding->addInfoWindow(park);
    drop->start();
    hiding->start();
    world.frame();
    // A fifth of the 5000 milliseconds leaves both windows 24 points up. The points where their
    // bodies stand at rest are then clear.
    world.frame(1000ms);
    EXPECT_NE(bodyAt(centre), kRed);
    EXPECT_NE(world.colorAt({120, 130}), kGreen);

    drop->stop();
    hiding->stop();
    // Two frames: the callback of a stop need not come in the first one after the call.
    world.frame();
    world.frame();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(drop->isStart());
    host.settle();
    EXPECT_EQ(bodyAt(centre), kRed) << "back on its place";
    EXPECT_EQ(world.colorAt({120, 130}), kGroundColor) << "hidden at the stop";
    EXPECT_FALSE(park->isShow());
    drop->stop();
    host.settle();
    EXPECT_EQ(calls, 2) << "a stopped animator has nothing to stop";

    // To run again, the animator would have to be given its windows anew.
    drop->start();
    host.settle();
    EXPECT_EQ(calls, 2) << "a stop forgets the windows, so a start does nothing";
}

TEST_F(HostedInfoWindows, ADropRemovedMidwayByItsManagerStopsAndCallsBackOnce) {
    layer->addInfoWindow(cafe);
    host.settle();
    // Both ways of taking an animator from its manager go through the same checks.
    const std::function<void(maps::GuiManager&)> removals[] = {
        [](maps::GuiManager& manager) { manager.removeInfoWindowAnimator("drop"); },
        [](maps::GuiManager& manager) { manager.clearAllInfoWindowAnimators(); },
    };
    for (const auto& remove : removals) {
        SCOPED_TRACE(&remove == removals ? "removed" : "cleared");
        // The second round can use the name again because the first one removed the animator that
        // had it.
        const auto drop = dropOf("drop", 5000);
        int calls = 0;
        drop->setStopCallback(
            [&](const std::shared_ptr<maps::Animator>& stopped) { calls += stopped == drop; });
        drop->addInfoWindow(cafe);
        drop->start();
        world.frame();
        world.frame(1000ms);
        ASSERT_TRUE(drop->isStart());
        remove(*map->getGuiManager());
        host.settle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(bodyAt(centre), kRed) << "back on its place";
    }
}

TEST_F(HostedInfoWindows, AWindowOrTheMapRemovedInMidDropIsLeftAloneAndCallsNothingBack) {
    const auto park = window("park", kGreen, map->getPosition({120, 150}));
    layer->addInfoWindow(cafe);
    layer->addInfoWindow(park);
    host.settle();
    const auto drop = dropOf("drop", 1000);
    int calls = 0;
    drop->setStopCallback([&](const std::shared_ptr<maps::Animator>&) { ++calls; });
    drop->addInfoWindows({cafe, park});
    drop->start();
    world.frame();
    world.frame(200ms);
    // Taken off 200 milliseconds into the fall. The drop must go on for the other window, which
    // after 400 of 1000 milliseconds is 30 * 0.6 = 18 points up.
    layer->removeInfoWindow(park);
    world.frame(200ms);
    EXPECT_TRUE(raisedBy(centre, 18));
    EXPECT_EQ(world.colorAt({120, 130}), kGroundColor);

    host.controller.removeView("map");
    map.reset();
    host.settle();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(drop->view());
    // An animator may outlive its map. Its calls must then be harmless, even with a window that is
    // itself cut off.
    drop->start();
    drop->addInfoWindow(cafe);
    EXPECT_FALSE(drop->isStart());
    host.settle();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace orvex::test
