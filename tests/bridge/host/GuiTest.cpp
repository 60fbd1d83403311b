#include <cstdlib>

#include "app/IAppEngine.h"
#include "app/api/gui/Logo.h"
#include "app/api/gui/MapGuiManager.h"
#include "bridge/managers/MapGuiManager.h"
#include "support/base/FailingAllocation.h"
#include "support/host/Lakeside.h"
#include "support/platform/Pixels.h"

namespace orvex::test {
namespace {

using maps::AnimationState;
using maps::GuiAlignment;
using maps::GuiButton;
using maps::GuiLayout;
using maps::Point;
using maps::SpriteGui;

constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0x00FF00FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;
constexpr std::uint32_t kBlack = 0x000000FF;

/// A picture `width` by `height` pixels, which a GUI draws as half-points, whose pixel (x, y) has
/// the colour `rgbaAt(x, y)`.
template <class ColorAt>
platform::ImagePtr Painted(std::uint32_t width, std::uint32_t height, ColorAt rgbaAt) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (const int shift : {24, 16, 8, 0}) {
                pixels.push_back(static_cast<std::uint8_t>(rgbaAt(x, y) >> shift));
            }
        }
    }
    return platform::Image::FromPixels(width, height, std::move(pixels));
}

platform::ImagePtr Solid(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
    return Painted(width, height, [rgba](std::uint32_t, std::uint32_t) { return rgba; });
}

/// `inside` in a frame of `frame` two pixels wide, `side` pixels square.
platform::ImagePtr Framed(std::uint32_t side, std::uint32_t inside, std::uint32_t frame) {
    return Painted(side, side, [=](std::uint32_t x, std::uint32_t y) {
        return std::min({x, y, side - 1 - x, side - 1 - y}) < 2 ? frame : inside;
    });
}

std::shared_ptr<GuiButton> Button(const std::string& id, std::uint32_t rgba) {
    auto button = std::make_shared<GuiButton>(id);
    button->image = Solid(40, 40, rgba);
    button->pressedImage = Solid(40, 40, 0xFFFFFFFF);
    return button;
}

/// The smallest rectangle of points that holds every point of a region that is not bare ground.
struct Box {
    double left = 1e9, top = 1e9, right = -1, bottom = -1;

    bool empty() const { return right < left; }
    Point topLeft() const { return {left, top}; }
    double width() const { return right - left + 1; }
};

/// Writes down what a GUI tells its delegate.
struct Delegate : maps::GuiEventDelegate {
    void guiDidTapped(maps::GuiBase& gui, const std::string& component) override {
        heard.push_back("delegate " + gui.name() + " " + component);
    }
    void guiAnimationStateDidChanged(maps::GuiBase&, const std::string& component,
                                     AnimationState state) override {
        heard.push_back(component + " " + std::to_string(static_cast<int>(state)));
    }
    std::vector<std::string> heard;
};

/// The cafe's bare ground at screen scale 2, with a GUI manager at hand.
class HostedGui : public testing::Test {
protected:
    explicit HostedGui(double scale = 2) : world{{300, 200}, scale} {
        host.start();
        map = addMap(host, kCafe);
        host.settle();
        gui = map->getGuiManager();
    }

    /// The first point, from `from` along one axis, that has that colour; -1 if none has.
    double firstAlong(Point from, Point step, std::uint32_t rgba, int steps = 200) const {
        for (int i = 0; i < steps; ++i) {
            if (world.colorAt(from) == rgba) {
                return i;
            }
            from = {from.x + step.x, from.y + step.y};
        }
        return -1;
    }

    Box notGround(const maps::Rect& region) const {
        const auto shot = world.window.snapshot();
        const double scale = platform::Screen::Main().scale;
        Box box;
        for (double y = region.y; y < region.y + region.height; ++y) {
            for (double x = region.x; x < region.x + region.width; ++x) {
                if (pixelAt(*shot, std::size_t(x * scale), std::size_t(y * scale)) !=
                    kGroundColor) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                           std::max(box.bottom, y)};
                }
            }
        }
        return box;
    }

    /// The sum of the three channels of the darkest point of a region.
    int darkest(const maps::Rect& region) const {
        const auto shot = world.window.snapshot();
        const double scale = platform::Screen::Main().scale;
        int least = 3 * 255;
        for (double y = region.y; y < region.y + region.height; ++y) {
            for (double x = region.x; x < region.x + region.width; ++x) {
                const std::uint32_t rgba =
                    pixelAt(*shot, std::size_t(x * scale), std::size_t(y * scale));
                least = std::min(least,
                                 int(rgba >> 24) + int(rgba >> 16 & 0xFF) + int(rgba >> 8 & 0xFF));
            }
        }
        return least;
    }

    /// The cafe's pin and name are in the middle; these are the four corners without them.
    Box corners() const {
        Box box;
        for (const maps::Rect& corner :
             {maps::Rect{0, 0, 120, 70}, maps::Rect{180, 0, 120, 70}, maps::Rect{0, 130, 120, 70},
              maps::Rect{180, 130, 120, 70}}) {
            const Box part = notGround(corner);
            if (!part.empty()) {
                box = {std::min(box.left, part.left), std::min(box.top, part.top),
                       std::max(box.right, part.right), std::max(box.bottom, part.bottom)};
            }
        }
        return box;
    }

    void picture(const char* name) const {
        if (std::getenv("ORVEX_PICTURES")) {
            (void)world.window.snapshot()->writePng(name);
        }
    }

    Lakeside world;
    TestHost host{world};
    std::shared_ptr<maps::OrvexMap> map;
    std::shared_ptr<maps::GuiManager> gui;
};

TEST_F(HostedGui, ThreeButtonsShowAtOnceWithTwoLinesAndATapNamesTheButton) {
    const auto menu = SpriteGui::make("menu");
    menu->setArrangement(maps::LayoutArrangement::Horizontal);
    menu->setShowSplitLine(true);
    menu->setSplitLineColor({0, 0, 0, 1});
    menu->addChild(Button("red", kRed));
    menu->addChild(Button("green", kGreen));
    menu->addChild(Button("blue", kBlue));
    menu->setOrigin({0, 0});
    menu->setPosition({10, 20});
    gui->spriteGuiLayer()->addSpriteGui(menu);
    host.settle();
    picture("gui-buttons.png");
    EXPECT_TRUE(menu->isShow());

    // Buttons of 40 pixels are 20 points wide; a line stands between each two, and none after the
    // last.
    std::vector<std::uint32_t> row;
    for (double x = 10; x < 75; ++x) {
        const std::uint32_t color = world.colorAt({x, 30});
        if (row.empty() || row.back() != color) {
            row.push_back(color);
        }
    }
    EXPECT_THAT(row, testing::ElementsAre(kRed, kBlack, kGreen, kBlack, kBlue, kGroundColor));
    EXPECT_EQ(firstAlong({0, 30}, {1, 0}, kRed), 10);

    const auto delegate = std::make_shared<Delegate>();
    menu->setDelegate(delegate);
    menu->addTapEventHandler(delegate, [](Delegate& d, const maps::GuiInteractionEventParam& tap) {
        d.heard.push_back("handler " + tap.gui->name() + " " + tap.guiComponentName);
    });
    int ground = 0;
    map->addTerrainTappedEventHandler(delegate, [&](const auto&) { ++ground; });
    world.tap({40, 30});
    EXPECT_THAT(delegate->heard, testing::ElementsAre("handler menu green", "delegate menu green"));
    EXPECT_EQ(ground, 0);
}

TEST_F(HostedGui, ASpriteSitsAtItsPointsFromItsOriginHoweverItGotThereAndKeepsItsZOrder) {
    const auto square = [](const std::string& name, std::uint32_t rgba) {
        const auto gui = SpriteGui::make(name);
        auto image = std::make_shared<maps::GuiImage>("face");
        image->image = Solid(40, 40, rgba);
        gui->addChild(image);
        gui->setOrigin({2, 2});
        return gui;
    };
    // From the bottom right corner, 10 points in and 20 up: created there.
    const auto red = square("red", kRed);
    red->setPosition({10, 20});
    red->setZOrder(7);
    gui->spriteGuiLayer()->addSpriteGui(red);
    host.settle();
    const auto placed = [&] {
        const Box box = notGround({200, 100, 100, 100});
        return Point{300 - box.right - 1, 200 - box.bottom - 1};
    };
    EXPECT_EQ(placed(), (Point{10, 20}));

    // Moved there.
    red->setPosition({30, 40});
    host.settle();
    EXPECT_EQ(placed(), (Point{30, 40}));
    red->setPosition({10, 20});
    host.settle();
    EXPECT_EQ(placed(), (Point{10, 20}));

    // Below it, half covered, one of a lower z-order; the z-order stays through an update.
    const auto blue = square("blue", kBlue);
    blue->setPosition({20, 30});
    blue->setZOrder(5);
    gui->spriteGuiLayer()->addSpriteGui(blue);
    host.settle();
    const Point overlap{300 - 25, 200 - 35};
    EXPECT_EQ(world.colorAt(overlap), kRed);
    red->updateGui();
    host.settle();
    EXPECT_EQ(placed(), (Point{10, 20}));
    EXPECT_EQ(world.colorAt(overlap), kRed);
    picture("gui-zorder.png");

    blue->setZOrder(8);
    host.settle();
    EXPECT_EQ(world.colorAt(overlap), kBlue);
}

TEST_F(HostedGui, EachOriginPlacesItsOwnPointOfThePanelAtItsPosition) {
    // A panel of 20 by 20 points, kept clear of the pin and the name in the middle.
    const struct {
        maps::GuiAlignment origin;
        Point position;
        Point topLeft;
    } cases[] = {{{1, 1}, {-100, -60}, {40, 30}},  // its centre, from the screen's centre
                 {{1, 1}, {100, 60}, {240, 150}},
                 {{0, 2}, {10, 20}, {270, 20}},    // its top right corner, in from that corner
                 {{2, 0}, {10, 20}, {10, 160}},    // its bottom left corner
                 {{1, 0}, {10, -60}, {10, 30}},    // the middle of its left edge
                 {{0, 1}, {100, 20}, {240, 20}}};  // the middle of its top edge
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const auto panel = SpriteGui::make("panel" + std::to_string(&c - cases));
        auto image = std::make_shared<maps::GuiImage>("face");
        image->image = Solid(40, 40, kRed);
        panel->addChild(image);
        panel->setOrigin(c.origin);
        panel->setPosition(c.position);
        gui->spriteGuiLayer()->addSpriteGui(panel);
        host.settle();
        const Box box = corners();
        EXPECT_EQ(box.topLeft(), c.topLeft);
        EXPECT_EQ(box.width(), 20);
        gui->spriteGuiLayer()->removeSpriteGui(panel);
        host.settle();
    }
}

TEST_F(HostedGui, AnAnimatedImageReportsEachChangeOfItsState) {
    const auto gui_ = SpriteGui::make("spinner");
    auto animation = std::make_shared<maps::GuiAnimatedImage>("wheel");
    animation->addImages({Solid(20, 20, kRed), Solid(20, 20, kGreen), Solid(20, 20, kBlue)});
    animation->duration = 100;
    gui_->addChild(animation);
    const auto delegate = std::make_shared<Delegate>();
    gui_->setDelegate(delegate);
    gui->spriteGuiLayer()->addSpriteGui(gui_);
    host.settle();

    animation->start();
    world.runFor(std::chrono::milliseconds(150));
    animation->pause();
    world.frame();
    animation->resume();
    world.frame();
    animation->stop();
    world.frame();
    EXPECT_THAT(delegate->heard, testing::ElementsAre("wheel 0", "wheel 2", "wheel 3", "wheel 1"));
}

TEST_F(HostedGui, TheCompassAndTheScaleBarShowHideAndMoveAndTheCompassAnswersATap) {
    EXPECT_TRUE(corners().empty());
    map->showCompass();
    host.settle();
    // 40 pixels, 25 half-points in from the top right corner: pixels 535 to 574 across and 25 to
    // 64 down. The picture's outermost pixels are clear, so what shows is pixels 536 to 573 and
    // 26 to 63; a point is read at its first pixel, so the points 268 to 286 and 13 to 31.
    Box compass = corners();
    ASSERT_FALSE(compass.empty());
    EXPECT_EQ(compass.right, 286);
    EXPECT_EQ(compass.top, 13);
    EXPECT_LE(compass.width(), 20);

    // From pixel 20 on, so what shows from pixel 21 on: the points from 11 on.
    map->setCompassPosition({0, 0}, {10, 10});
    host.settle();
    compass = corners();
    EXPECT_EQ(compass.left, 11);
    EXPECT_EQ(compass.top, 11);

    int taps = 0;
    const auto target = std::make_shared<int>();
    map->addCompassTappedEventHandler(target, [&](const auto&) { ++taps; });
    world.tap({20, 20});
    EXPECT_EQ(taps, 1);

    map->hideCompass();
    map->setScaleBarAutoDisappear(false);
    map->showScaleBar();
    map->setScaleBarPosition({2, 0}, {10, 10});
    host.settle();
    const Box bar = corners();
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.bottom, 200 - 10 - 1);
    picture("gui-scalebar.png");
    // The bar is placed by its right end, and its length follows the level; it moves by the
    // points that its offset moves by.
    map->setScaleBarPosition({2, 0}, {30, 20});
    host.settle();
    const Box moved = corners();
    EXPECT_EQ(moved.left - bar.left, 20);
    EXPECT_EQ(moved.bottom - bar.bottom, -10);

    map->hideScaleBar();
    host.settle();
    EXPECT_TRUE(corners().empty());
}

TEST_F(HostedGui, TheScaleBarFadesAsItsOptionsSay) {
    using std::chrono::milliseconds;
    // At first in the bottom right corner.
    const maps::Rect region{180, 130, 120, 70};
    const int ground = darkest(region);
    map->setScaleBarFadeInOutOption({.fadeInTime = 300, .fadeOutTime = 500, .displayTime = 2000});
    map->showScaleBar();
    // Shown, it fades in by itself, holds, and fades out.
    world.runFor(milliseconds(150));
    const int fading = darkest(region);
    world.runFor(milliseconds(300));
    const int full = darkest(region);
    EXPECT_LT(full, fading);
    EXPECT_LT(fading, ground);
    world.runFor(milliseconds(1700));
    EXPECT_EQ(darkest(region), full);
    world.runFor(milliseconds(400));
    const int fadingOut = darkest(region);
    EXPECT_GT(fadingOut, full);
    EXPECT_LT(fadingOut, ground);
    world.runFor(milliseconds(500));
    EXPECT_EQ(darkest(region), ground);
}

TEST_F(HostedGui, TheLogoTakesItsOriginAsItIsAndItsOffsetInHalfPoints) {
    map->setLogoPosition({2, 1}, {8, 12});
    host.settle();
    const auto engine = host.container->getEngine();
    const auto manager =
        app::api::MapGuiManager::Get(engine.get(), engine->getRenderView("map").get());
    ASSERT_TRUE(manager);
    const auto logo =
        std::dynamic_pointer_cast<app::api::gui::Logo>(manager->getSystemGuiLayer()->getLogo());
    ASSERT_TRUE(logo);
    const auto& transform = logo->getViewTransform();
    EXPECT_EQ(transform.positionOrigin,
              (app::api::gui::LayoutInfo{app::api::gui::Vertical::Bottom,
                                         app::api::gui::Horizontal::Center}));
    EXPECT_EQ(transform.position, math::Vector2f(16, 24));
}

// A sprite GUI and an info window, each added and updated in the same frame, with one allocation of
// that frame failing in turn, and then frames with memory back: the map holds the GUI exactly when
// its layer does, so that nothing is drawn that no handle of the host stands for. Where the
// creation could not be made and the update was, the map held the GUI with no handle.
TEST_F(HostedGui, TheMapHoldsAGuiThatWasAddedAndUpdatedAtOnceExactlyWhenItsLayerDoes) {
    const auto engine = host.container->getEngine();
    const auto manager =
        app::api::MapGuiManager::Get(engine.get(), engine->getRenderView("map").get());
    ASSERT_TRUE(manager);
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<maps::GuiBase>(const std::string&)> add;
        std::function<bool(const std::string&)> layerHolds;
        std::function<bool(const std::string&)> mapHolds;
        std::function<void(const std::string&)> remove;
    };
    const Kind kinds[] = {
        {"sprite GUI",
         [&](const std::string& name) -> std::shared_ptr<maps::GuiBase> {
             const auto made = SpriteGui::make(name);
             made->addChild(Button("red", kRed));
             gui->spriteGuiLayer()->addSpriteGui(made);
             return made;
         },
         [&](const std::string& name) { return gui->spriteGuiLayer()->isSpriteGuiExist(name); },
         [&](const std::string& name) {
             return manager->getSpriteLayer()->holdsSprite(
                 std::string(bridge::MapGuiManager::kSpritePrefix) + name);
         },
         [&](const std::string& name) { gui->spriteGuiLayer()->removeSpriteGui(name); }},
        {"info window",
         [&](const std::string& name) -> std::shared_ptr<maps::GuiBase> {
             const auto made = maps::InfoWindow::make(name);
             auto body = std::make_shared<maps::GuiImage>("body");
             body->image = Solid(40, 20, kBlue);
             body->setImageStretch({.top = 4, .left = 4, .bottom = 4, .right = 4});
             made->setBody(body);
             made->setPosition(map->getPosition({150, 100}));
             gui->infoWindowLayer()->addInfoWindow(made);
             return made;
         },
         [&](const std::string& name) { return gui->infoWindowLayer()->isInfoWindowExist(name); },
         [&](const std::string& name) {
             return manager->getInfoWindowLayer()->holdsInfoWindow(
                 std::string(bridge::MapGuiManager::kInfoWindowPrefix) + name);
         },
         [&](const std::string& name) { gui->infoWindowLayer()->removeInfoWindow(name); }},
    };
    for (const Kind& kind : kinds) {
        int unmade = 0;
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message() << kind.name << " " << allowed);
            const std::string name = "g" + std::to_string(allowed);
            const auto added = kind.add(name);
            added->updateGui();
            bool failed = false;
            {
                const FailingAllocation failing(allowed);
                world.frame();
                failed = FailingAllocation::hasFailed();
            }
            unmade += !kind.layerHolds(name);
            world.frame();
            world.frame();
            EXPECT_EQ(kind.mapHolds(name), kind.layerHolds(name));
            // Each frame of the sweep draws as many GUIs as the first.
            kind.remove(name);
            world.frame();
            if (!failed) {
                break;
            }
        }
        // The sweep met creations that could not be made.
        EXPECT_GT(unmade, 0) << kind.name;
    }
}

TEST_F(HostedGui, ASpriteAnInfoWindowTheCompassTheScaleBarAndTheLogoShowTogether) {
    const auto menu = SpriteGui::make("menu");
    menu->setArrangement(maps::LayoutArrangement::Horizontal);
    menu->addChild(Button("red", kRed));
    menu->addChild(Button("green", kGreen));
    menu->setOrigin({0, 0});
    menu->setPosition({10, 10});
    gui->spriteGuiLayer()->addSpriteGui(menu);

    const auto window = maps::InfoWindow::make("note");
    auto body = std::make_shared<maps::GuiImage>("body");
    body->image = Solid(40, 20, kBlue);
    body->setImageStretch({.top = 4, .left = 4, .bottom = 4, .right = 4});
    window->setBody(body);
    window->setPosition(map->getPosition({230, 100}));
    gui->infoWindowLayer()->addInfoWindow(window);

    map->showCompass();
    map->setScaleBarAutoDisappear(false);
    map->showScaleBar();
    map->setScaleBarPosition({2, 0}, {10, 10});
    // The sample service's map does not ask for the logo; shown, it goes where it is put.
    const auto engine = host.container->getEngine();
    const auto manager =
        app::api::MapGuiManager::Get(engine.get(), engine->getRenderView("map").get());
    ASSERT_TRUE(manager);
    manager->getSystemGuiLayer()->getLogo()->show();
    map->setLogoPosition({2, 2}, {10, 10});
    host.settle();
    picture("gui-together.png");

    EXPECT_EQ(world.colorAt({15, 15}), kRed);
    EXPECT_EQ(world.colorAt({35, 15}), kGreen);
    // The window's body stands on its place by its bottom centre, 20 by 10 points.
    EXPECT_EQ(world.colorAt({230, 95}), kBlue);
    EXPECT_EQ(world.colorAt({230, 102}), kGroundColor);
    EXPECT_FALSE(notGround({270, 0, 30, 30}).empty()) << "the compass";
    EXPECT_FALSE(notGround({0, 170, 100, 30}).empty()) << "the scale bar";
    // The logo's picture is 48 by 16 pixels, 24 by 8 points, 10 points in from the corner.
    const Box logo = notGround({200, 150, 100, 50});
    ASSERT_FALSE(logo.empty());
    EXPECT_EQ(logo.right, 300 - 10 - 1);
    EXPECT_EQ(logo.bottom, 200 - 10 - 1);
    EXPECT_LE(logo.width(), 24);
}

class HostedGuiAtScale : public HostedGui, public testing::WithParamInterface<double> {
protected:
    HostedGuiAtScale() : HostedGui(GetParam()) {}
};

TEST_P(HostedGuiAtScale, AnImageShowsEachOfItsRowsAndColumnsToItsEdgesPlainStretchedOrAsAButton) {
    // A framed picture of 48 pixels, three times: as it is, stretched by insets of 8 around a clear
    // child of 64 pixels (so 80 pixels, its middle twice its own), and as a button stretched by the
    // same insets.
    const maps::GuiEdgeInsets insets{8, 8, 8, 8};
    auto plain = std::make_shared<maps::GuiImage>("plain");
    plain->image = Framed(48, kRed, kBlue);
    auto stretched = std::make_shared<maps::GuiImage>("stretched");
    stretched->image = Framed(48, kRed, kBlue);
    stretched->setImageStretch(insets);
    auto clear = std::make_shared<maps::GuiImage>("clear");
    clear->image = Solid(64, 64, 0x00000000);
    stretched->setChild(clear);
    auto button = std::make_shared<GuiButton>("button");
    button->image = Framed(48, kRed, kBlue);
    button->setImageStretch(insets);
    const struct {
        maps::GuiComponentPtr component;
        std::size_t left;  // in points, as is the top
        std::size_t side;  // in points: a half-point for each pixel
    } cases[] = {{plain, 10, 24}, {stretched, 50, 40}, {button, 110, 24}};
    for (const auto& c : cases) {
        const auto panel = SpriteGui::make(c.component->componentId());
        panel->addChild(c.component);
        panel->setOrigin({0, 0});
        panel->setPosition({static_cast<double>(c.left), 10});
        gui->spriteGuiLayer()->addSpriteGui(panel);
    }
    host.settle();
    picture(GetParam() == 1 ? "gui-image-scale1.png" : "gui-image-scale2.png");

    // The frame's two pixels are one pixel at scale 1, two at scale 2, as are they in each
    // stretched patch; the insets' 8 pixels are 4 or 8.
    const auto shot = world.window.snapshot();
    const auto scale = static_cast<std::size_t>(GetParam());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component->componentId());
        const std::size_t top = 10 * scale;
        const std::size_t left = c.left * scale;
        const std::size_t side = c.side * scale;
        // The colours of the row or the column `at` pixels from the picture's first, from one
        // pixel before the picture to one after.
        const auto line = [&](std::ptrdiff_t at, bool isRow) {
            const auto from = [at](std::size_t first) {
                return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first) + at);
            };
            std::vector<std::uint32_t> colors;
            for (std::size_t along = left - 1; along <= left + side; ++along) {
                colors.push_back(isRow ? pixelAt(*shot, along, from(top))
                                       : pixelAt(*shot, from(left), along - left + top));
            }
            return colors;
        };
        // Ground, so many pixels of frame, of inside and of frame again, and ground.
        const auto across = [](std::size_t frame, std::size_t inside) {
            std::vector<std::uint32_t> colors{kGroundColor};
            colors.insert(colors.end(), frame, kBlue);
            colors.insert(colors.end(), inside, kRed);
            colors.insert(colors.end(), frame, kBlue);
            colors.push_back(kGroundColor);
            return colors;
        };
        const std::vector<std::uint32_t> ground(side + 2, kGroundColor);
        const std::vector<std::uint32_t> frame = across(side / 2, 0);
        const std::vector<std::uint32_t> framed = across(scale, side - 2 * scale);
        const std::size_t inset = 4 * scale;
        // Places from the picture's first row or column, at which a row and a column are read.
        const struct {
            std::ptrdiff_t at;
            const std::vector<std::uint32_t>& colors;
        } lines[] = {{-1, ground},
                     {0, frame},
                     {std::ptrdiff_t(scale) - 1, frame},
                     {std::ptrdiff_t(scale), framed},
                     {std::ptrdiff_t(inset) - 1, framed},
                     {std::ptrdiff_t(inset), framed},
                     {std::ptrdiff_t(side / 2), framed},
                     {std::ptrdiff_t(side - inset) - 1, framed},
                     {std::ptrdiff_t(side - inset), framed},
                     {std::ptrdiff_t(side - scale) - 1, framed},
                     {std::ptrdiff_t(side - scale), frame},
                     {std::ptrdiff_t(side) - 1, frame},
                     {std::ptrdiff_t(side), ground}};
        for (const auto& l : lines) {
            EXPECT_EQ(line(l.at, true), l.colors) << "row " << l.at;
            EXPECT_EQ(line(l.at, false), l.colors) << "column " << l.at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenScales, HostedGuiAtScale, testing::Values(1.0, 2.0));

}  // namespace
}  // namespace orvex::test
