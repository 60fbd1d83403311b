/*
 * Drives the sprites, compass, scale bar, logo and info windows laid over a sample map, and checks
 * the pixels they draw, the events they send and how they work with the camera. A test fetches an
 * item from one of the GUI manager's layers, shows or changes it, lets the engine run, then reads
 * a picture of the view or the item's own state. Drawing and animation go forward as the engine
 * runs, so a pixel is read only from a picture taken after the change it checks. Events reach the
 * fixture's handlers, which add a word to a shared list in order of arrival. Two tests also make
 * memory run out at one allocation after another and compare the recovered picture with that of an
 * item shown afresh.
 */
#include <gmock/gmock.h>

#include <cstdlib>

#include "app/api/gui/Compass.h"
#include "app/api/gui/InfoWindow.h"
#include "app/api/gui/Logo.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/gui/ScaleBar.h"
#include "app/api/gui/builder/GuiComponentData.h"
#include "app/api/map/MapCameraManager.h"
#include "app/event/ApplicationEvents.h"
#include "app/event/IAppEventManager.h"
#include "app/event/MapAppEvents.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "image/ImageData.h"
#include "image/PictureMemory.h"
#include "math/algebra/EulerAngle.h"
#include "scene/ISceneManager.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/shape/IShape.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/config/TownView.h"

namespace orvex::app {
namespace {

using namespace std::chrono_literals;
using api::MapGuiManager;
using api::gui::Horizontal;
using api::gui::Vertical;
using test::IsColor;
using test::TownView;

// The bytes run red, green, blue, alpha from the highest down, so FF 00 00 FF is opaque red.
constexpr std::uint32_t kRed = 0xFF0000FFu;

// One flat colour lets a test read any pixel well inside the image and expect the same value,
// without knowing how the image is laid out in its texture.
std::shared_ptr<image::ImageData> solid(int width, int height, std::uint32_t rgba) {
    auto image = std::make_shared<image::ImageData>(width, height, image::PixelFormat::RGBA);
    image->fillColor(image::Color(rgba));
    return image;
}

/// The sample town at screen scale 2, one pixel a half-point, with its GUI events and terrain taps
/// written down.
class MapGui : public ::testing::Test {
protected:
    // The town is opened before the manager is fetched and the handlers are subscribed, since both
    // go through its engine and view. The scale is a parameter so that a derived fixture can run
    // the same setup at another one.
    explicit MapGui(float screenScale = 2) : town{{.screenScale = screenScale}} {
        town.open();
        gui = town.manager<MapGuiManager>();
        const auto listen = [this](event::AppEventCategory category, std::uint32_t type,
                                   std::string name) {
            // The handler holds its own copy of the name, because the parameter is gone once
            // `listen` returns, while the handler is called much later. The words are this
            // fixture's labels for a category and type, not text sent by the engine.
            _subscriptions.push_back(
                event::FindEventDispatcher(*town.engine.get(), *town.view, category)
                    ->subscribe(type, [this, name] { heard.push_back(name); }));
        };
        listen(event::AppEventCategory::Gui, 0, "click");
        listen(event::AppEventCategory::Gui, 8, "moved");
        listen(event::AppEventCategory::MapTerrain,
               base::event::ToEventType(event::MapPickEventType::Clicked), "terrain");
    }

    // Running on for 600 ms gives the tap time to be handled before `heard` is read, and keeps two
    // taps in a row apart. Positions are in the same pixels as the pictures: a tap at (40, 40)
    // hits what `at(40, 40)` reads.
    void tap(float x, float y) {
        town.engine.tap({x, y});
        town.engine.runFor(600ms);
    }

    // The heading is the third Euler angle, the one the tests set through `jumpAt`, in radians.
    double heading() const { return town.scene().getCamera()->getEulerOrientation().roll; }

    TownView town;
    std::shared_ptr<MapGuiManager> gui;
    std::vector<std::string> heard;

private:
    // Declared last and so destroyed first, while the list the handlers write to and the town's
    // engine still exist. Keep it below them.
    std::vector<base::event::Subscription> _subscriptions;
};

TEST_F(MapGui, LayersJoinTheSpritePassInTheirOrder) {
    // The layers may come in any sequence; what counts is the order number paired with each name:
    // info windows 1000, sprites 2000, system items 10000. Names are compared letter by letter, so
    // they must stay spelled as the layers report them.
    const auto& passes = town.view->getEffectTechnique()->getPasses("sprite");
    ASSERT_EQ(passes.size(), 1u);
    std::vector<std::pair<std::string, int>> layers;
    for (const auto& info : passes.front()->getLayerInfos()) {
        layers.emplace_back(info.name, info.order);
    }
    EXPECT_THAT(layers, testing::UnorderedElementsAre(testing::Pair("user_spirte", 2000),
                                                      testing::Pair("user_info_window", 1000),
                                                      testing::Pair("system_gui_layer", 10000)));
    // Hiding the view must take all of its layers out of the pass, so the same pass is asked
    // again.
    town.view->setVisible(false);
    EXPECT_TRUE(passes.front()->getLayerInfos().empty());
}

TEST_F(MapGui, ATappedSpriteButtonReachesTheApplicationAndNotTheTerrain) {
    auto button = std::make_shared<api::gui::builder::ButtonData>();
    button->id = "ok";
    button->image = solid(40, 40, kRed);
    api::gui::SpriteData data{.id = "sprite", .content = button};
    // The 40 x 40 image placed at (20, 20) covers 20 to 60 both ways, so (40, 40) is its middle
    // and (300, 200) lies well outside it.
    data.viewTransform.position = {20.0f, 20.0f};
    const auto sprite = gui->getSpriteLayer()->addSprite(data);
    // Adding a sprite under an id already in use gives back the existing one, not a second sprite.
    EXPECT_EQ(gui->getSpriteLayer()->addSprite(data), sprite);
    sprite->show();
    EXPECT_THAT(town.settle().at(40, 40), IsColor(kRed, 8));

    tap(40, 40);
    tap(300, 200);
    // The list must match exactly and in order. Had the first tap also gone through the button to
    // the map, there would be a second "terrain" entry.
    EXPECT_THAT(heard, testing::ElementsAre("click", "terrain"));

    // An absent id gives a sprite that does nothing.
    const auto none = gui->getSpriteLayer()->getSprite("none");
    ASSERT_NE(none, nullptr);
    none->show();
    EXPECT_FALSE(none->isShow() && none->findComponent("ok"));
}

// A sprite and the compass shown with every allocation failing from the N-th on, for each N, and
// shown again with memory back, as a host does whose call failed: the sprite is drawn, and the
// compass, the camera turned, is drawn as one shown afresh at that heading. Each kept itself shown
// before its panel was, so the second `show` did nothing: the sprite stayed hidden, or the compass
// stopped following the camera.
TEST_F(MapGui, AnItemWhoseShowingMemoryRanShortForIsShownWholeByTheNextShow) {
    const auto compass = gui->getSystemGuiLayer()->getCompass();
    // Each pass lets a little more memory through before it runs out. If the two calls needed 7
    // allocations, passes 0 to 6 would each break at a different one, and pass 7 would see no
    // failure and end the loop.
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        auto button = std::make_shared<api::gui::builder::ButtonData>();
        button->id = "ok";
        button->image = solid(40, 40, kRed);
        // An id of its own for each pass makes `addSprite` build a new sprite, with nothing left
        // over from a pass that failed.
        const std::string id = "sprite" + std::to_string(allowed);
        api::gui::SpriteData data{.id = id, .content = button};
        data.viewTransform.position = {20.0f, 20.0f};
        const auto sprite = gui->getSpriteLayer()->addSprite(data);
        ASSERT_TRUE(sprite);
        // The compass starts each pass from heading 0, so the later jump to 1.0 is a real change.
        // A compass that no longer followed the camera would then differ from a fresh one.
        town.manager<api::MapCameraManager>()->jumpAt(math::EulerAngled(0, 0, 0), false);
        town.settle();
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed, 1L << 40);
            for (const auto& item : {std::static_pointer_cast<api::gui::ISpriteItem>(sprite),
                                     std::static_pointer_cast<api::gui::ISpriteItem>(compass)}) {
                // Caught for each item, so that a failure in the sprite still lets the compass be
                // tried under the same shortage.
                try {
                    item->show();
                } catch (const std::bad_alloc&) {
                }
            }
            // Read while the failing allocator is still in scope; it decides at the end of the
            // pass whether another is needed.
            failed = test::FailingAllocation::hasFailed();
        }
        sprite->show();
        compass->show();
        town.manager<api::MapCameraManager>()->jumpAt(math::EulerAngled(0, 0, 1.0), false);
        const test::Picture drawn = town.settle();
        EXPECT_THAT(drawn.at(40, 40), IsColor(kRed, 8));
        // Hiding and showing the compass again, with memory available, gives the reference: the
        // recovered picture may not differ from it in a single pixel.
        compass->hide();
        compass->show();
        EXPECT_EQ(town.settle().countDifferences(drawn), 0);
        gui->getSpriteLayer()->removeSprite(id);
        // The next pass needs a hidden compass, or its `show` would have nothing to do and so
        // nothing to fail at.
        compass->hide();
        if (!failed) {
            break;
        }
    }
}

TEST_F(MapGui, ASpriteWhoseImagesPassItsAtlasIsDrawnWithoutThemAndAnHonestOneIsCountedAsMade) {
    // An image of 5,000 x 2, 40 kB, would make an atlas of 5,000 x 2 at least: past its 4,096.
    const test::LogCapture log;
    // Both counters belong to the whole process and may already hold something, so their values
    // are noted first and only the change is judged.
    const std::uint64_t pictures = image::PictureMemory::process().held();
    const std::uint64_t made = graphics::texture::MadeTextureMemory::process().held();
    const auto showButton = [&](const char* id, std::shared_ptr<image::ImageData> image, float x) {
        auto button = std::make_shared<api::gui::builder::ButtonData>();
        button->id = id;
        // The image is moved along and the caller keeps no share of it. A share kept here could
        // hold the pixels in memory and spoil the last check.
        button->image = std::move(image);
        api::gui::SpriteData data{.id = id, .content = button};
        data.viewTransform.position = {x, 20.0f};
        gui->getSpriteLayer()->addSprite(data)->show();
    };
    showButton("wide", solid(5000, 2, kRed), 20.0f);
    showButton("ok", solid(400, 400, kRed), 200.0f);
    const auto picture = town.settle();
    // One message in all, however many frames are drawn while the view settles.
    EXPECT_EQ(log.count("past the 4096 a side of its atlas"), 1u);
    // The wide image would have covered rows 20 and 21 from x = 20, so (30, 21) would be red had
    // it been drawn. The 400 x 400 one starts at (200, 20) and covers (300, 100), which shows that
    // one refused image does not stop the next.
    EXPECT_THAT(picture.at(30, 21), testing::Not(IsColor(kRed, 8)));
    EXPECT_THAT(picture.at(300, 100), IsColor(kRed, 8));
    // 400 x 400 pixels of 4 bytes are 640,000 bytes. The texture count must grow by at least that,
    // while the picture count must stay below its start plus that, so the button's pixels are not
    // still held there in full.
    EXPECT_GE(graphics::texture::MadeTextureMemory::process().held() - made,
              std::uint64_t{400} * 400 * 4);
    EXPECT_LT(image::PictureMemory::process().held(), pictures + std::uint64_t{400} * 400 * 4);
}

TEST_F(MapGui, CompassTurnsAgainstTheHeadingAndATapTurnsTheMapNorth) {
    const auto compass = gui->getSystemGuiLayer()->getCompass();
    compass->show();
    // 40 pixels wide, with its edges 25 in from the top and the right: the needle's red half
    // points up from (435, 45).
    EXPECT_THAT(town.settle().at(435, 33), IsColor(0xDC2828FFu, 24));

    town.manager<api::MapCameraManager>()->jumpAt(math::EulerAngled(0, 0, std::numbers::pi / 2),
                                                  false);
    const test::Picture turned = town.settle();
    EXPECT_THAT(turned.at(435, 33), testing::Not(IsColor(0xDC2828FFu, 24)));
    // After a quarter turn the red half lies level, so it is looked for 6 pixels to the left and
    // to the right of the centre, and either side will do.
    const bool sideways = IsColor(0xDC2828FFu, 24).Matches(turned.at(429, 45)) ||
                          IsColor(0xDC2828FFu, 24).Matches(turned.at(441, 45));
    EXPECT_TRUE(sideways);

    tap(435, 45);
    // The turn back to north is given two seconds to finish before the heading is read.
    town.engine.runFor(2000ms);
    EXPECT_NEAR(heading(), 0.0, 1e-6);
    // Only "click" is heard: the compass keeps the tap from the terrain beneath it.
    EXPECT_THAT(heard, testing::ElementsAre("click"));
    EXPECT_THAT(town.settle().at(435, 33), IsColor(0xDC2828FFu, 24));

    // With the turn switched off the tap is still reported, as a second "click", but the heading
    // stays at the 1.0 it was just given.
    compass->setBackToNorthOnClick(false);
    town.manager<api::MapCameraManager>()->jumpAt(math::EulerAngled(0, 0, 1.0), false);
    town.settle();
    tap(435, 45);
    EXPECT_NEAR(heading(), 1.0, 1e-6);
    EXPECT_THAT(heard, testing::ElementsAre("click", "click"));
}

TEST_F(MapGui, ScaleBarFadesInHoldsAndFadesOutAfterAPinch) {
    const auto bar =
        std::dynamic_pointer_cast<api::gui::ScaleBar>(gui->getSystemGuiLayer()->getScaleBar());
    // Shown, it fades in once by itself, at the camera's first height.
    bar->show();
    town.settle();
    // The first fade must be over before the pinch, or the alphas measured below would belong to
    // it.
    town.engine.runFor(8000ms);
    ASSERT_EQ(bar->getFadeState(), 0u);

    town.engine.pinch({240, 180}, 100, 140);
    town.engine.runFor(500ms);
    // Counted from the end of the pinch call, the bar is partly faded in at 0.5 s, full at 1.5 s
    // and 5.5 s, fading at 6.5 s and gone at 7.5 s. A change to the fade or hold times has to fit
    // these five points.
    EXPECT_GT(bar->getAlpha(), 0.2f);
    EXPECT_LT(bar->getAlpha(), 1.0f);
    town.engine.runFor(1000ms);
    EXPECT_EQ(bar->getAlpha(), 1.0f);
    town.engine.runFor(4000ms);
    EXPECT_EQ(bar->getAlpha(), 1.0f);
    town.engine.runFor(1000ms);
    EXPECT_LT(bar->getAlpha(), 1.0f);
    town.engine.runFor(1000ms);
    EXPECT_EQ(bar->getAlpha(), 0.0f);
    EXPECT_EQ(bar->getFadeState(), 0u);

    // At rest, with the compass and the logo too, nothing more is drawn.
    gui->getSystemGuiLayer()->getCompass()->show();
    gui->getSystemGuiLayer()->getLogo()->show();
    // Whatever showing the two items sets off is drawn here first, so the ten frames below, one
    // second in all, find the view at rest.
    town.settle();
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_FALSE(town.engine.frame(100ms));
    }
}

TEST_F(MapGui, ScaleBarComesBackWhenItStopsDisappearing) {
    const auto bar =
        std::dynamic_pointer_cast<api::gui::ScaleBar>(gui->getSystemGuiLayer()->getScaleBar());
    bar->show();
    town.settle();
    town.engine.runFor(8000ms);
    // The bar must have faded out completely first, otherwise its return could not be told from
    // its never having left.
    ASSERT_EQ(bar->getAlpha(), 0.0f);
    bar->setAutoDisappear(false);
    // With no camera movement, 100 ms are enough for full alpha. This is much quicker than the
    // fade after a pinch, which is still under way at 500 ms.
    town.engine.runFor(100ms);
    EXPECT_EQ(bar->getAlpha(), 1.0f);
}

TEST_F(MapGui, LogoStaysInsideTheViewport) {
    // The logo's white bar runs through its middle; its centre is its reference point.
    const auto logo = gui->getSystemGuiLayer()->getLogo();
    logo->show();
    // 1000 is more than the 480 pixel width, so the logo is held at the far edge: the left one
    // when measured from the right, and the right one when measured from the left. Row 332 is 360
    // - 20 - 8, the middle of its 16 rows.
    logo->setViewPosition({1000.0f, 20.0f});
    EXPECT_THAT(town.settle().at(5, 332), IsColor(0xFFFFFFFFu, 8));
    logo->setViewOrigin({Vertical::Bottom, Horizontal::Left});
    EXPECT_THAT(town.settle().at(474, 332), IsColor(0xFFFFFFFFu, 8));
}

TEST_F(MapGui, AViewDocumentThatAsksForTheLogoShowsIt) {
    const auto logo = gui->getSystemGuiLayer()->getLogo();
    town.settle();
    // Checked with the usual document first, so that the later `isShow` can only come from the new
    // one.
    EXPECT_FALSE(logo->isShow());

    // The town's own document, less its other layers, and asking for the logo.
    const std::vector<service::Request> requests = town.server().requests();
    const auto styles = std::ranges::find_if(requests, [](const service::Request& request) {
        return request.path.ends_with("/styles/base/default.json");
    });
    // Stops the test before the next line reads through the iterator, which would be past the end
    // if no such request had been made.
    ASSERT_NE(styles, requests.end());
    // Keeps what stands before "/styles/" in the path, so the new document points at the same
    // served tiles and style: "/a/styles/base/default.json" would give "/a".
    const std::string root = town.url(styles->path.substr(0, styles->path.find("/styles/")));
    town.serveView("branded",
                   R"({"terrain": {"system": "world"}, "technique": "map", "display_logo": true,
                       "maps": {"basemap": {"name": "base", "layers": [{"id": "base",
                       "type": "vector", "maxLevel": 18, "terrain": true, "tile": ")" +
                       root + R"(/tiles/base/[z]/[y]/[x]", "styles": [{"key": "default",
                       "url": ")" +
                       root + R"(/styles/base/default.json"}]}]}}})");
    town.manager()->changeViewInfo({.viewType = "branded"});
    const test::Picture picture = town.settle();

    EXPECT_TRUE(logo->isShow());
    // Its edges 25 points in from the bottom right corner; its white bar runs through the middle
    // of its 48 x 16 points.
    EXPECT_THAT(picture.at(480 - 25 - 24, 360 - 25 - 8), IsColor(0xFFFFFFFFu, 8));
}

/// A red body of 20 x 10 points standing on the default tail at the town's centre.
std::shared_ptr<api::gui::IInfoWindow> addWindow(MapGuiManager& gui) {
    auto body = std::make_shared<api::gui::builder::BitmapData>();
    body->id = "body";
    body->image = solid(20, 10, kRed);
    // The middle of the body's lower edge is its reference point, so without an offset the body
    // stands on the window's position, 10 to each side and 10 up.
    body->origin = {Vertical::Bottom, Horizontal::Center};
    const auto window = gui.getInfoWindowLayer()->addInfoWindow(
        {.id = "window", .body = body, .position = {test::townCentre(), 0.0}});
    window->show();
    return window;
}

TEST_F(MapGui, InfoWindowStaysOnItsPointAtOneSize) {
    const auto window = addWindow(*gui);
    const struct {
        double tilt;
        math::Vector2d offset;
        double turn;
    } poses[] = {{0, {0, 0}, 0}, {0, {150, -80}, 0}, {40, {0, 100}, 0}, {0, {60, 40}, 1.2}};
    for (const auto& pose : poses) {
        // The camera is placed first and turned after, and only in the last pose, so no turn is
        // carried into another one.
        town.lookAt(16, pose.tilt, pose.offset);
        if (pose.turn != 0) {
            town.manager<api::MapCameraManager>()->jumpAt(math::EulerAngled(0, 0, pose.turn),
                                                          false);
        }
        const test::Picture picture = town.settle();
        EXPECT_NEAR(heading(), pose.turn, 1e-6);
        // The town's centre is projected afresh for each pose, so the expected pixels follow the
        // camera while the distances from them stay fixed.
        const math::Vector2d at = town.project({0, 0});
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        // The body covers x - 10 to x + 10 and y - 10 to y. The points inside keep 2 pixels from
        // its edges and those outside 3, which leaves room for the fraction dropped when the
        // projection is cut to whole pixels.
        EXPECT_THAT(picture.at(x, y - 5), IsColor(kRed, 8)) << pose.tilt;
        EXPECT_THAT(picture.at(x - 8, y - 8), IsColor(kRed, 8)) << pose.tilt;
        EXPECT_THAT(picture.at(x + 8, y - 2), IsColor(kRed, 8)) << pose.tilt;
        EXPECT_THAT(picture.at(x + 13, y - 5), testing::Not(IsColor(kRed, 8))) << pose.tilt;
        EXPECT_THAT(picture.at(x, y - 13), testing::Not(IsColor(kRed, 8))) << pose.tilt;
    }
    EXPECT_EQ(window->getViewSize(), (base::toolkit::SizeU{20, 10}));
}

TEST_F(MapGui, InfoWindowGlidesAlsoAfterSetPositionAndSaysWhenItArrives) {
    const auto window = addWindow(*gui);
    const math::Vector3d start(test::townCentre(), 0.0);
    window->moveAt(start + math::Vector3d(100, 0, 0), 1000);
    town.engine.runFor(500ms);
    // Half the time covers half the way, 50 of 100, with 5 to spare for the length of a frame.
    EXPECT_NEAR(window->getPosition().x - start.x, 50.0, 5.0);

    // Setting the position ends the glide under way: a second later the window has not moved on,
    // and no arrival has been reported for the glide that was cut short.
    window->setPosition(start);
    town.engine.runFor(1000ms);
    EXPECT_EQ(window->getPosition(), start);
    EXPECT_TRUE(heard.empty());

    window->moveAt(start + math::Vector3d(0, 60, 0), 300);
    town.engine.runFor(500ms);
    // Compared exactly, since a finished glide must end on its target and not merely near it.
    EXPECT_EQ(window->getPosition(), start + math::Vector3d(0, 60, 0));
    EXPECT_THAT(heard, testing::ElementsAre("moved"));
}

/// The same at each screen scale: 2, one pixel a half-point, and 4, two pixels.
class MapGuiAtScale : public MapGui, public testing::WithParamInterface<float> {
protected:
    MapGuiAtScale() : MapGui(GetParam()) {}
};

TEST_P(MapGuiAtScale, AnInfoWindowDrawsInOneCallAndATapFindsItsBodyOrItsTail) {
    constexpr std::uint32_t kBlue = 0x0000FFFFu;
    const auto button = [](const char* id, int width, int height, std::uint32_t rgba) {
        auto data = std::make_shared<api::gui::builder::ButtonData>();
        data->id = id;
        data->image = solid(width, height, rgba);
        data->fixedWidth = width;
        data->fixedHeight = height;
        data->origin = {Vertical::Bottom, Horizontal::Center};
        return data;
    };
    // A red body of 20 x 10 half-points, 6 above a blue tail of 6 x 6; the offset is scaled with
    // the pictures.
    const auto window =
        gui->getInfoWindowLayer()->addInfoWindow({.id = "window",
                                                  .body = button("body", 20, 10, kRed),
                                                  .tail = button("tail", 6, 6, kBlue),
                                                  .bodyOffset = {0.0f, -6.0f},
                                                  .position = {test::townCentre(), 0.0}});
    window->show();
    const auto& mesh =
        *std::dynamic_pointer_cast<api::gui::InfoWindow>(window)->getShape()->getMeshes().at(0);
    // Body and tail share a single renderable, which is what lets the window be drawn in one call.
    EXPECT_EQ(mesh.getRenderableCount(), 1);

    const test::Picture picture = town.settle();
    // Pictures are written only when this variable is set, and each scale has its own file name so
    // that one run does not overwrite the other.
    if (std::getenv("ORVEX_PICTURES")) {
        picture.writePng(GetParam() == 2 ? "info-window-one-draw.png"
                                         : "info-window-one-draw-scale-4.png");
    }
    // Pixels for each half-point: 1 at scale 2 and 2 at scale 4. It is a whole number, so scale 3
    // would give 1.5 cut to 1, and the points below would miss.
    const auto s = static_cast<int>(GetParam() / 2);
    const math::Vector2d at = town.project({0, 0});
    const int x = static_cast<int>(at.x);
    const int y = static_cast<int>(at.y);
    // The tail covers x ± 3s and y - 6s to y, the body x ± 10s and y - 16s to y - 6s. At scale 4
    // the body's lower edge is therefore 12 pixels above the point; an offset left unscaled would
    // put it at 6, and the check at (x + 8, y - 11) would find red.
    EXPECT_THAT(picture.at(x, y - 3 * s), IsColor(kBlue, 8));
    EXPECT_THAT(picture.at(x - 8 * s, y - 11 * s), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(x + 8 * s, y - 15 * s), IsColor(kRed, 8));
    EXPECT_THAT(picture.at(x, y - 18 * s), testing::Not(IsColor(kRed, 8)));
    EXPECT_THAT(picture.at(x + 6 * s, y - 3 * s), testing::Not(IsColor(kBlue, 8)));
    EXPECT_THAT(picture.at(x, y - 6 * s - 2), IsColor(kRed, 8)) << "the body starts at its offset";
    EXPECT_THAT(picture.at(x + 4 * s, y - 6 * s + 1), testing::Not(IsColor(kRed, 8)));
    // The size is in pixels and spans both parts: 20 wide and 10 + 6 high, so 40 x 32 at scale 4.
    EXPECT_EQ(window->getViewSize(), (base::toolkit::SizeU{20u * s, 16u * s}));

    std::vector<std::string> tapped;
    // The fixture's own list does not tell which component was clicked, so this handler notes the
    // id. It writes to `tapped` by reference, which is declared first and so outlives the
    // subscription.
    const auto subscription =
        event::FindEventDispatcher(*town.engine.get(), *town.view, event::AppEventCategory::Gui)
            ->subscribe<event::GuiApplicationEvent>(event::GuiApplicationEventType::Clicked,
                                                    [&](const event::GuiApplicationEvent& click) {
                                                        tapped.push_back(click.getGuiComponentId());
                                                    });
    tap(static_cast<float>(x), static_cast<float>(y - 3 * s));
    // 8s to the left lies beyond the tail's 3s, so this tap can only be meant for the body.
    tap(static_cast<float>(x - 8 * s), static_cast<float>(y - 12 * s));
    EXPECT_THAT(tapped, testing::ElementsAre("tail", "body"));
}

INSTANTIATE_TEST_SUITE_P(ScreenScales, MapGuiAtScale, testing::Values(2.0f, 4.0f));

}  // namespace
}  // namespace orvex::app

namespace orvex::app {
namespace {

// A zoom from level 16 to 13, whose frame has every allocation failing from the N-th on, for each
// N: with memory back and the camera still, the scale bar is drawn as one shown afresh at that
// height. It kept the new height and level before its panel was drawn for them, and where that ran
// short it showed the old level's label, or none, until the camera moved.
TEST_F(MapGui, AScaleBarWhoseZoomMemoryRanShortForIsDrawnForTheNewLevelOnceMemoryIsBack) {
    const auto bar =
        std::dynamic_pointer_cast<api::gui::ScaleBar>(gui->getSystemGuiLayer()->getScaleBar());
    // A bar that faded by itself would change between the two pictures compared below.
    bar->setAutoDisappear(false);
    bar->show();
    town.lookAt(13);
    town.settle();
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        // Each pass goes back to level 16 and settles with memory available, so the frame that
        // fails always has the whole change to 13 to take in.
        town.lookAt(16);
        town.settle();
        town.lookAt(13);
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed, 1L << 40);
            // Only this one frame runs short of memory. Nothing here catches an exception, so the
            // test also fails if the frame lets `std::bad_alloc` out.
            town.engine.frame();
            failed = test::FailingAllocation::hasFailed();
        }
        // The camera is not moved again, so the bar has to catch up by itself to match the one
        // hidden and shown afresh after it.
        const test::Picture drawn = town.settle();
        bar->hide();
        bar->show();
        EXPECT_EQ(town.settle().countDifferences(drawn), 0);
        if (!failed) {
            break;
        }
    }
}

}  // namespace
}  // namespace orvex::app
