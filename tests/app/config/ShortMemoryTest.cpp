// The program's operator new, which lets an allocation fail, is WayscapeShortMemoryTest.cpp's.
#include "support/base/FailingAfterLine.h"
#include "support/base/FailingAllocation.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/IApiManager.h"
#include "app/IViewManager.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/Logo.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/gui/Sprite.h"
#include "app/api/gui/builder/GuiComponentData.h"
#include "app/api/label/ILabelGroup.h"
#include "app/api/label/IPointLabel.h"
#include "app/api/map/MapLabelManager.h"
#include "app/api/map/MapSystemLayerManager.h"
#include "app/api/route/IRoute.h"
#include "app/api/route/IRouteLayer.h"
#include "app/api/route/MapRouteManager.h"
#include "app/api/shape/MapVectorManager.h"
#include "app/api/shape/Shapes.h"
#include "app/api/shape/VectorLayer.h"
#include "app/config/MapConfig.h"
#include "app/config/ViewInfo.h"
#include "base/command/Command.h"
#include "base/event/Subscription.h"
#include "content/AsyncContentManager.h"
#include "content/IContentManager.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "image/ImageData.h"
#include "scene/layer/ILayer.h"
#include "service/data/SampleTown.h"
#include "service/style/Styles.h"
#include "support/base/LogCapture.h"
#include "support/config/TownView.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderViewTouchManager.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::config {
namespace {

using test::FailingAllocation;
using test::Picture;
using test::TownView;

/// The content type that the map's configuration reads its styles with.
constexpr const char* kStyleType = "styleReader";
constexpr const char* kStyleLine = "the layer base stays hidden: its style could not be applied";

/// The address of the base layer's style, as the town's view document gives it.
std::string baseStyleAddress(TownView& town) {
    for (const service::Request& request : town.server().requests()) {
        if (request.path.ends_with("/styles/base/default.json")) {
            return town.url(request.path);
        }
    }
    ADD_FAILURE() << "the base layer's style was never asked for";
    return {};
}

/// What the town draws where nothing runs short, and the path at which the service answers its
/// base layer's style.
struct HonestTown {
    std::optional<Picture> picture;
    std::string stylePath;
};

/// Fills `honest` from a town of its own.
void seeHonestTown(HonestTown& honest) {
    TownView plain;
    plain.open();
    honest.picture.emplace(plain.settle());
    const std::string address = baseStyleAddress(plain);
    ASSERT_FALSE(address.empty());
    honest.stylePath = address.substr(plain.url("").size());
}

/// Loads the style at `address` into the memory cache, where the next load of it finds it at once.
void keepInMemory(TownView& town, const std::string& address) {
    bool delivered = false;
    const auto load = town.view->getContentManager()->load(
        {.uri = address, .contentType = kStyleType, .memoryCache = true},
        [&delivered](const auto&) { delivered = true; });
    ASSERT_TRUE(town.engine.runUntil([&delivered] { return delivered; }));
}

/// What the map holds that a style adds to: layers, what each pass draws, label policies, and
/// the base layer's styles.
struct Held {
    std::vector<std::string> layers;
    std::vector<std::string> drawn;
    std::vector<std::string> policies;
    /// The fallbacks where the base layer has none.
    const void* styles = nullptr;
    const void* labelStyles = nullptr;

    friend bool operator==(const Held&, const Held&) = default;
};

Held held(const TownView& town) {
    Held held;
    for (const auto& [id, layer] : town.scene().getLayers()) {
        held.layers.push_back(id);
    }
    const auto& technique = *town.view->getEffectTechnique();
    for (std::uint32_t index = 0; index < technique.getRenderPassCount(); ++index) {
        for (const auto& operation : technique.getOperations(index)) {
            if (const auto* pass =
                    dynamic_cast<const graphics::effect::IEffectPass*>(operation.get())) {
                for (const auto& info : pass->getLayerInfos()) {
                    held.drawn.push_back(info.name + " " + std::to_string(info.order));
                }
            }
        }
    }
    const auto& geometry = *town.view->getGeometryManager();
    for (const auto& [name, policy] : geometry.getLabelManager()->getPolicyTable()) {
        held.policies.push_back(name);
    }
    held.styles = geometry.getStyleManager()->getStylesSet("base").get();
    held.labelStyles = geometry.getLabelStyleManager()->getStylesSet("base").get();
    return held;
}

TEST(ShortMemory, AStyleThatMemoryRunsOutForWhileItIsAppliedIsTakenAwayWholeAndAppliedAgain) {
    TownView town;
    town.open();
    const Picture expected = town.settle();
    const std::string address = baseStyleAddress(town);
    ASSERT_FALSE(address.empty());
    content::IContentManager& content = *town.view->getContentManager();
    // The configuration's own change, which, unlike the view's, keeps the memory cache.
    const auto config = std::dynamic_pointer_cast<MapConfigBase>(
        town.engine->getViewManager(*town.view)->getConfig());
    ASSERT_TRUE(config);

    std::optional<Held> unstyled;
    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        const test::LogCapture log;
        // A style that goes releases what it was read into, so each application reads its own.
        content.clearMemoryCache();
        keepInMemory(town, address);
        // Loads of the same cached style, asked for just before and just after the configuration's,
        // are handed over on either side of it in the same frame, so that only the style's
        // application is short of memory.
        std::optional<FailingAllocation> failing;
        bool failed = false;
        std::optional<Held> afterFailure;
        bool isHidden = false;
        const auto arm = content.load({.uri = address, .contentType = kStyleType},
                                      [&](const auto&) { failing.emplace(allowed); });
        config->changeStyle("default");
        const auto disarm =
            content.load({.uri = address, .contentType = kStyleType}, [&](const auto&) {
                failed = FailingAllocation::hasFailed();
                failing.reset();
                if (failed) {
                    afterFailure = held(town);
                    isHidden = !town.scene().getLayer("base")->getVisible();
                }
            });
        // With no change of style: it is applied again once memory is back.
        const Picture picture = town.settle();
        EXPECT_LT(picture.countDifferences(expected), 100);
        if (!failed) {
            EXPECT_FALSE(log.contains(kStyleLine));
            break;
        }
        ++failures;
        EXPECT_EQ(log.count(kStyleLine), 1);
        EXPECT_TRUE(
            log.contains("the layer base stays hidden until its style loads: it is asked "
                         "for again in 0 ms"));
        EXPECT_TRUE(isHidden);
        // Whatever the point, nothing is left of the style but what fails before it adds anything.
        ASSERT_TRUE(afterFailure);
        if (!unstyled) {
            unstyled = afterFailure;
        }
        EXPECT_TRUE(*afterFailure == *unstyled);
        EXPECT_TRUE(town.scene().getLayer("base")->getVisible());
    }
    EXPECT_GT(failures, 10);
}

// Memory that runs short just as a failed load of a style plans its next ask leaves the style to be
// asked for again all the same, with no change of style, and the layer is shown.
TEST(ShortMemory, AStyleWhoseFailedLoadRunsShortAsItPlansTheNextAskIsAskedForAgainAndShown) {
    HonestTown honest;
    ASSERT_NO_FATAL_FAILURE(seeHonestTown(honest));
    const Picture& expected = *honest.picture;
    const std::string& path = honest.stylePath;

    for (long allowed = 0; allowed < 4; ++allowed) {
        SCOPED_TRACE(allowed);
        TownView town;
        town.server().setFault(path, {.status = 503, .times = 1});
        {
            const test::FailingAfterLine failing(
                "the layer base stays hidden until its style loads", allowed);
            town.open();
            town.settle();
        }
        for (int second = 0; second < 3; ++second) {
            town.engine.frame(std::chrono::seconds(1));
        }
        const Picture picture = town.settle();
        EXPECT_LT(picture.countDifferences(expected), 100);
        EXPECT_TRUE(town.scene().getLayer("base")->getVisible());
    }
}

// A style that failed to load is asked for again on a later frame, which may itself run short of
// memory as it asks: the ask that failed is made on a frame after it, and the layer is shown.
TEST(ShortMemory, AStyleWhoseAskingAgainRunsShortIsAskedForOnALaterFrameAndShown) {
    HonestTown honest;
    ASSERT_NO_FATAL_FAILURE(seeHonestTown(honest));
    const Picture& expected = *honest.picture;
    const std::string& path = honest.stylePath;

    int failures = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        const test::LogCapture log;
        TownView town;
        // Once: the ask again waits a second and has frames of its own.
        town.server().setFault(path, {.status = 503, .times = 1});
        town.open();
        const auto& content =
            dynamic_cast<const content::AsyncContentManager&>(*town.view->getContentManager());
        // Memory runs short between a listener of the frame's scene update that comes before the
        // configuration's and one that comes after it, on the frames in which nothing loads.
        std::optional<FailingAllocation> failing;
        base::event::Subscription after;
        bool isArmable = false;
        bool failed = false;
        bool asked = false;
        const auto before = town.view->subscribe(view::RenderViewEventType::SceneUpdated, [&] {
            if (asked) {
                return;
            }
            if (failing) {
                // The last delivery ended with the failure, before the listener after it.
                failed = FailingAllocation::hasFailed();
                failing.reset();
                asked = true;
                return;
            }
            if (isArmable && content.isIdle()) {
                failing.emplace(allowed);
            }
            if (!after && log.contains("it is asked for again in 1000 ms")) {
                after = town.view->subscribe(view::RenderViewEventType::SceneUpdated, [&] {
                    isArmable = true;
                    if (!failing) {
                        return;
                    }
                    failed = FailingAllocation::hasFailed();
                    failing.reset();
                    asked = failed || !content.isIdle();
                });
            }
        });
        town.settle();
        for (int second = 0; second < 3 && !asked; ++second) {
            town.engine.frame(std::chrono::seconds(1));
        }
        EXPECT_TRUE(asked);
        const Picture picture = town.settle();
        EXPECT_LT(picture.countDifferences(expected), 100);
        EXPECT_TRUE(town.scene().getLayer("base")->getVisible());
        if (!failed) {
            EXPECT_EQ(town.countRequests(path), 2);
            break;
        }
        ++failures;
    }
    EXPECT_GT(failures, 0);
}

constexpr std::uint32_t kPoiGreen = 0x20C020FFu;
constexpr std::uint32_t kRouteRed = 0xE02020FFu;
constexpr std::uint32_t kShapeBlue = 0x2040E0FFu;
constexpr std::uint32_t kGuiPurple = 0xA020F0FFu;

std::shared_ptr<image::ImageData> square(std::uint32_t side, std::uint32_t rgba) {
    auto image = std::make_shared<image::ImageData>(side, side, image::PixelFormat::RGBA);
    image->fillColor(image::Color(rgba));
    return image;
}

/// The sample town, settled, with a label, a route, a polygon and a sprite of the host's.
class HostsTown {
public:
    HostsTown() {
        town.open();
        town.settle();
        const auto labels = town.manager<api::MapLabelManager>();
        api::label::style::PointLabelStyleData look;
        look.unit.icon.symbol = square(24, kPoiGreen);
        look.unit.text.textLineStyles.push_back({.fontSize = 14});
        const auto poiStyle = labels->addStyle({.id = "poi", .styles = {look}});
        api::label::PointLabelData poi{.style = poiStyle, .id = "poi"};
        poi.position = {townCentre(150, 100), 0};
        poi.texts.lines.push_back({.text = "Mill", .styleIndex = 0});
        _poi = labels->addGroup({.id = "pois"})->addLabel(poi, {});
        _poi->show();

        const auto routes = town.manager<api::MapRouteManager>();
        api::route::style::RouteMultiStyleDatas routeStyle{.id = "red"};
        routeStyle.styles.push_back(
            {{.level = 0, .unit = {.width = 8, .color = image::Color(kRouteRed)}}});
        routes->addRouteStyle(routeStyle);
        _route = routes->addLayer({"routes", 0})
                     ->addRoute({.id = "route",
                                 .segments = {{{townCentre(-200, -60), townCentre(200, -60)}, 0}},
                                 .style = routes->getRouteStyle("red")});
        _route->show();

        const auto vectors = town.manager<api::MapVectorManager>();
        const auto shapeStyle = vectors->addPolygonStyle(
            {.id = "blue", .styles = {{.unitStyle = {.color = image::Color(kShapeBlue)}}}});
        _shape =
            vectors->addLayer({.id = "shapes"})
                ->addPolygon(
                    {.id = "pond",
                     .polygons = {{.exteriorRing = {townCentre(-150, 60), townCentre(-90, 60),
                                                    townCentre(-90, 120), townCentre(-150, 120)}}},
                     .style = shapeStyle},
                    {});
        _shape->show();

        auto button = std::make_shared<api::gui::builder::ButtonData>();
        button->id = "button";
        button->image = square(40, kGuiPurple);
        api::gui::SpriteData sprite{.id = "sprite", .content = button};
        sprite.viewTransform.position = {20.0f, 20.0f};
        _sprite = town.manager<api::MapGuiManager>()->getSpriteLayer()->addSprite(sprite);
        _sprite->show();
        town.engine.finishProcessing();
    }

    static math::Vector2d townCentre(double east, double north) {
        return test::townCentre() + math::Vector2d(east, north);
    }

    TownView town;

private:
    std::shared_ptr<api::label::IPointLabel> _poi;
    std::shared_ptr<api::route::IRoute> _route;
    std::shared_ptr<api::shape::IPolygon> _shape;
    std::shared_ptr<api::gui::ISprite> _sprite;
};

/// Where the camera looks from, as `TownView::lookAt` takes it.
struct Camera {
    int level = 16;
    double tiltDegrees = 0;
    math::Vector2d offset = {};
};

/// Moves the host's town from `from` to `to` with the N-th allocation of the move's first frame
/// failing, for N = 0, 1, 2, ... until a frame in which none failed: each time no exception leaves
/// the frame, at most one error line is logged, and the map comes to rest on the picture of a move
/// that never ran short. Stops at the first point that fails so. Returns how many frames it tried.
int sweepTheFirstFrameOfAMove(const Camera& from, const Camera& to) {
    HostsTown hosts;
    TownView& town = hosts.town;
    const auto before = [&] { town.lookAt(from.level, from.tiltDegrees, from.offset); };
    const auto after = [&] { town.lookAt(to.level, to.tiltDegrees, to.offset); };
    before();
    town.settle();
    after();
    const Picture expected = town.settle();
    for (std::uint32_t colour : {kPoiGreen, kRouteRed, kShapeBlue, kGuiPurple}) {
        EXPECT_GT(expected.count(colour, 8), 50) << std::hex << colour;
    }

    int points = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        ++points;
        before();
        town.settle();
        const test::LogCapture log;
        after();
        bool failed = false;
        try {
            town.engine.clock().advance(test::kFrameTime);
            const FailingAllocation failing(allowed);
            town.engine->render();
            failed = FailingAllocation::hasFailed();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "escaped render(): " << error.what();
            failed = true;
        }
        const Picture picture = town.settle();
        EXPECT_LT(picture.countDifferences(expected), 100);
        if (!failed || ::testing::Test::HasFailure()) {
            break;
        }
        // At most: a mesh that could not be drawn is told of once in a program's life.
        EXPECT_LE(std::ranges::count_if(
                      log.lines(), [](const std::string& line) { return line.starts_with("[E]"); }),
                  1)
            << ::testing::PrintToString(log.lines());
    }
    return points;
}

TEST(ShortMemory, AFrameThatMemoryRunsOutForDrawsAgainFromASoundState) {
    EXPECT_GT(sweepTheFirstFrameOfAMove({16, 0}, {17, 0, {30, 20}}), 300)
        << "a frame that asks for tiles, places labels and draws";
}

TEST(ShortMemory, ATileRequestThatMemoryRunsOutForIsAnsweredAndTheMapComesToRest) {
    // A larger move, tilted, asks for enough tiles in its first frame that some of their
    // requests fail in the content manager, whose answer lets the map come to rest.
    EXPECT_GT(sweepTheFirstFrameOfAMove({16, 0}, {17, 40, {120, 60}}), 300);
}

/// The names of the API managers that a test of the map's configuration asks whether they work.
constexpr const char* kSomeManagers[] = {"map_view_info_manager", "gestures",
                                         "map_gui_manager",       "map_camera_manager",
                                         "map_label_manager",     "map_tracking_object_manager"};

/// The identities of the layers of the view's scene, in order.
std::vector<std::string> layerIds(const TownView& town) {
    std::vector<std::string> ids;
    for (const auto& [id, layer] : town.scene().getLayers()) {
        ids.push_back(id);
    }
    return ids;
}

/// The next point of a sweep: every allocation at first, then about eleven of each power of two.
long nextPoint(long allowed) {
    return allowed < 256 ? allowed + 1 : allowed + allowed / 16;
}

// A change of configuration whose call runs short of memory from any point on, memory coming back
// only after it: the view is left with its managers working and no layer of a configuration that
// was half made, the host hears once how it went, and the new configuration is drawn, built again
// by the view or by the same call.
TEST(ShortMemory, AConfigurationThatMemoryRunsShortForAsItIsPutInPlaceIsBuiltOnceMemoryIsBack) {
    TownView town;
    town.open();
    const Picture map = town.settle();
    const std::vector<std::string> mapLayers = layerIds(town);
    town.manager()->changeViewInfo({.viewType = "raster"});
    const Picture raster = town.settle();
    const std::vector<std::string> rasterLayers = layerIds(town);
    ASSERT_GT(raster.countDifferences(map), 1000);
    IViewManager& views = *town.engine->getViewManager(*town.view);

    int failures = 0;
    int built = 0;
    for (long allowed = 0;; allowed = nextPoint(allowed)) {
        SCOPED_TRACE(allowed);
        town.manager()->changeViewInfo({});
        ASSERT_LT(town.settle().countDifferences(map), 100);
        town.outcomes.clear();
        std::optional<FailingAllocation> failing;
        bool failed = false;
        town.engine->invoke(base::command::MakeCommand(
            [&] { failing.emplace(allowed, std::numeric_limits<long>::max()); }));
        town.manager()->changeViewInfo({.viewType = "raster"});
        town.engine->invoke(base::command::MakeCommand([&] {
            failed = FailingAllocation::hasFailed();
            failing.reset();
        }));
        town.engine.frame();
        // Built again after its first wait.
        town.engine.runFor(std::chrono::seconds(2));
        town.settle();
        if (std::ranges::count(town.outcomes, view::RenderViewEventType::ViewInfoChanged) == 1) {
            built += failed ? 1 : 0;
        } else {
            // Nothing was changed yet: the same call changes it.
            EXPECT_TRUE(failed);
            town.manager()->changeViewInfo({.viewType = "raster"});
        }
        const Picture picture = town.settle();
        EXPECT_LT(picture.countDifferences(raster), 100);
        EXPECT_EQ(layerIds(town), rasterLayers);
        EXPECT_EQ(std::ranges::count(town.outcomes, view::RenderViewEventType::ViewInfoChanged), 1);
        for (const char* name : kSomeManagers) {
            const auto manager = views.getApiManager(name);
            EXPECT_TRUE(manager && manager->isEnable()) << name;
        }
        if (!failed || ::testing::Test::HasFailure()) {
            break;
        }
        ++failures;
    }
    EXPECT_GT(failures, 100);
    // Of which the view built again by itself.
    EXPECT_GT(built, 5);
}

/// Whether each layer of the view is shown, by its identity.
std::vector<std::pair<std::string, bool>> shownLayers(const TownView& town) {
    std::vector<std::pair<std::string, bool>> shown;
    for (const auto& [id, layer] : town.scene().getLayers()) {
        shown.emplace_back(id, layer->getVisible());
    }
    return shown;
}

// A change of the labels' scale, and an overlay shown, whose call runs short of memory from any
// point on as it asks for the styles again: every layer is shown with its style once memory is
// back, by itself or by the same call, and the same call after it changes nothing more.
TEST(ShortMemory, AChangeOfStylesThatMemoryRunsShortForShowsEveryLayerOnceMemoryIsBack) {
    using Scale = api::MapSystemLayerManager::LabelScale;
    const struct {
        const char* what;
        std::function<void(TownView&)> change;
        std::function<void(TownView&)> undo;
    } cases[] = {
        {"a label scale",
         [](TownView& town) {
             town.manager<api::MapSystemLayerManager>()->setLabelScale(Scale::Large);
         },
         [](TownView& town) {
             town.manager<api::MapSystemLayerManager>()->setLabelScale(Scale::Regular);
         }},
        {"an overlay", [](TownView& town) { town.manager()->showOverlayMap("transit"); },
         [](TownView& town) { town.manager()->hideOverlayMap("transit"); }},
    };
    // The sample town and a railway across it, which the overlay draws.
    std::vector<service::Feature> features = service::makeSampleTown();
    const math::Vector2d centre = test::townCentre();
    features.push_back(
        {.kind = service::Kind::Rail,
         .paths = {{{centre.x - 2000, centre.y - 60}, {centre.x + 2000, centre.y - 60}}}});
    for (const auto& [what, change, undo] : cases) {
        SCOPED_TRACE(what);
        TownView town({.features = features});
        town.open();
        const Picture before = town.settle();
        change(town);
        const Picture changed = town.settle();
        const auto shown = shownLayers(town);
        undo(town);
        ASSERT_LT(town.settle().countDifferences(before), 100);
        ASSERT_GT(changed.countDifferences(before), 100);

        int failures = 0;
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(allowed);
            bool failed = false;
            {
                const FailingAllocation failing(allowed, std::numeric_limits<long>::max());
                try {
                    change(town);
                } catch (const std::bad_alloc&) {
                }
                failed = FailingAllocation::hasFailed();
            }
            // The asks that failed wait for an update.
            town.engine.runFor(std::chrono::seconds(2));
            town.settle();
            change(town);
            EXPECT_LT(town.settle().countDifferences(changed), 100);
            EXPECT_EQ(shownLayers(town), shown);
            if (!failed || ::testing::Test::HasFailure()) {
                break;
            }
            ++failures;
            undo(town);
            ASSERT_LT(town.settle().countDifferences(before), 100);
        }
        EXPECT_GT(failures, 10);
    }
}

// An overlay shown or hidden by a command whose every allocation from the N-th on fails, once or
// until it ends: the overlay is drawn as it was or as asked, never half, and is kept as what it is
// drawn, so that the next configuration of the view, which takes the overlays that were shown,
// draws it the same; the same call made again once memory is back makes it.
TEST(ShortMemory, AnOverlayThatMemoryRunsShortForAsItIsShownOrHiddenIsKeptAsItIsDrawn) {
    // A railway across the town, which the overlay draws in blue in both configurations.
    constexpr std::uint32_t kTransitBlue = 0x2F6FDEFF;
    const math::Vector2d centre = test::townCentre();
    std::optional<TownView> town;
    const auto open = [&] {
        town.reset();
        town.emplace(
            test::TownViewOptions{.features = {{.kind = service::Kind::Rail,
                                                .paths = {{{centre.x - 2000, centre.y - 200},
                                                           {centre.x + 2000, centre.y - 200}}}}}});
        town->open();
    };
    const auto drawn = [&] {
        town->engine.runFor(std::chrono::seconds(2));
        const auto blue = town->settle().count(kTransitBlue);
        const auto overlay = town->engine->getViewManager(*town->view)->getOverlayConfig("transit");
        const std::string enabled = overlay && overlay->isEnable() ? " (enabled)" : "";
        if (blue > 1000) {
            return "shown" + enabled;
        }
        return (blue == 0 ? "hidden" : "half drawn") + enabled;
    };
    const auto show = [&] { town->manager()->showOverlayMap("transit"); };
    const auto hide = [&] { town->manager()->hideOverlayMap("transit"); };
    open();
    ASSERT_EQ(drawn(), "hidden");
    show();
    ASSERT_EQ(drawn(), "shown (enabled)");
    hide();
    ASSERT_EQ(drawn(), "hidden");
    const char* const kHidden = "hidden";
    const char* const kShown = "shown (enabled)";
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> call;
        const char* before;
        const char* asked;
        int leastFailures;
    } cases[] = {
        // Where the view keeps nothing yet of the overlay.
        {"the first showing", open, show, kHidden, kShown, 1},
        {"a showing", hide, show, kHidden, kShown, 1},
        // Allocates nothing.
        {"a hiding", show, hide, kShown, kHidden, 0},
    };
    int configuration = 0;
    for (const auto& [what, prepare, call, before, asked, leastFailures] : cases) {
        for (const long burst : {1L, std::numeric_limits<long>::max()}) {
            int failures = 0;
            for (long allowed = 0;; ++allowed) {
                SCOPED_TRACE(testing::Message()
                             << what << " at allocation " << allowed << ", burst " << burst);
                prepare();
                ASSERT_EQ(drawn(), before);
                bool failed = false;
                {
                    const FailingAllocation failing(allowed, burst);
                    try {
                        call();
                    } catch (const std::bad_alloc&) {
                        // As the command that ran it would: one error line.
                    }
                    failed = FailingAllocation::hasFailed();
                }
                const std::string after = drawn();
                EXPECT_TRUE(after == before || after == asked) << after;
                town->manager()->changeViewInfo(
                    {.viewType = ++configuration % 2 == 1 ? "raster" : "map"});
                EXPECT_EQ(drawn(), after) << "in the next configuration";
                call();
                EXPECT_EQ(drawn(), asked);
                if (!failed || ::testing::Test::HasFailure()) {
                    break;
                }
                ++failures;
            }
            EXPECT_GE(failures, leastFailures) << what << ", burst " << burst;
        }
    }
}

// The view hidden or shown, or given margins, by a command whose every allocation from the N-th on
// fails, once or until it ends: by the next frame every manager, which is enabled only while the
// view is shown, and every GUI, which keeps to the margins, has heard it, and the same call made
// again once memory is back changes nothing more.
TEST(ShortMemory, AVisibilityOrMarginsThatAListenerRunsShortForAreHeardByTheNextFrame) {
    TownView town;
    town.open();
    // A button at the top left corner that the margins leave.
    auto button = std::make_shared<api::gui::builder::ButtonData>();
    button->id = "button";
    button->image = square(40, kGuiPurple);
    api::gui::SpriteData sprite{.id = "sprite", .content = button};
    sprite.viewTransform.position = {20.0f, 20.0f};
    const auto shownSprite =
        town.manager<api::MapGuiManager>()->getSpriteLayer()->addSprite(sprite);
    ASSERT_TRUE(shownSprite);
    shownSprite->show();
    town.engine.finishProcessing();
    const auto enabled = [&] {
        std::string names;
        for (const char* name : kSomeManagers) {
            const auto manager = town.engine->getViewManager(*town.view)->getApiManager(name);
            names += std::string(name) + (manager && manager->isEnable() ? " on; " : " off; ");
        }
        return names;
    };
    const auto shown = [&] {
        town.engine.frame();
        return enabled() + " drawn: " + (town.view->getVisible() ? "yes" : "no");
    };
    const auto margins = [&](float inset) {
        town.manager()->setVirtualViewport({inset, inset, inset, inset});
    };
    const auto placed = [&] {
        town.engine.frame();
        return town.settle();
    };
    margins(0);
    const Picture unmargined = placed();
    margins(40);
    const Picture margined = placed();
    ASSERT_GT(margined.countDifferences(unmargined), 0);
    margins(0);
    town.manager()->setVisible(false);
    const std::string hidden = shown();
    town.manager()->setVisible(true);
    const std::string visible = shown();
    ASSERT_NE(hidden, visible);
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> call;
        std::function<std::string()> state;
        std::string asked;
        int leastFailures = 1;
    } cases[] = {
        {"hidden", [&] { town.manager()->setVisible(true); },
         [&] { town.manager()->setVisible(false); }, shown, hidden},
        {"shown", [&] { town.manager()->setVisible(false); },
         [&] { town.manager()->setVisible(true); }, shown, visible},
        {"margins", [&] { margins(0); }, [&] { margins(40); },
         [&] { return std::to_string(placed().countDifferences(margined)) + " pixels off"; },
         // The GUIs' placing allocates nothing.
         "0 pixels off", 0},
    };
    for (const auto& [what, prepare, call, state, asked, leastFailures] : cases) {
        for (const long burst : {1L, std::numeric_limits<long>::max()}) {
            int failures = 0;
            for (long allowed = 0;; ++allowed) {
                SCOPED_TRACE(testing::Message()
                             << what << " at allocation " << allowed << ", burst " << burst);
                prepare();
                town.engine.frame();
                bool failed = false;
                {
                    const FailingAllocation failing(allowed, burst);
                    try {
                        call();
                    } catch (const std::bad_alloc&) {
                        // As the command that ran it would: one error line.
                    }
                    failed = FailingAllocation::hasFailed();
                }
                EXPECT_EQ(state(), asked) << "by the next frame";
                call();
                EXPECT_EQ(state(), asked);
                if (!failed || ::testing::Test::HasFailure()) {
                    break;
                }
                ++failures;
            }
            EXPECT_GE(failures, leastFailures) << what << ", burst " << burst;
        }
    }
}

// The first configuration of a view whose view manager memory runs short for as it is made, from
// any point on: none is kept half made, and the next making of the view makes it whole.
TEST(ShortMemory, AViewManagerThatMemoryRunsShortForIsNotKeptAndTheNextMakingMakesItWhole) {
    const struct {
        ViewType type;
        std::vector<const char*> managers;
    } kinds[] = {
        {ViewType::Map, {std::begin(kSomeManagers), std::end(kSomeManagers)}},
        {ViewType::Wayscape,
         {"wayscape_scene_manager", "gestures", "panorama_camera_manager",
          "panorama_view_info_manager", "wayscape_system_gui_manager"}},
    };
    for (const auto& [type, managers] : kinds) {
        SCOPED_TRACE(static_cast<int>(type));
        test::TestEngine engine({.viewInfoFactory = app::factory::CreateViewInfo});
        const std::shared_ptr<IViewInfo> info = engine->createViewInfo({.type = type});
        ASSERT_TRUE(info);
        int failures = 0;
        for (long allowed = 0;; allowed = nextPoint(allowed)) {
            SCOPED_TRACE(allowed);
            const auto view = engine->createRenderView("late", {0, 0, 64, 64}, {});
            ASSERT_TRUE(view);
            bool failed = false;
            {
                const FailingAllocation failing(allowed, std::numeric_limits<long>::max());
                try {
                    engine->makeView(view.get(), info);
                } catch (const std::bad_alloc&) {
                    // Made again below.
                }
                failed = FailingAllocation::hasFailed();
            }
            const auto manager = engine->makeView(view.get(), info);
            ASSERT_TRUE(manager);
            EXPECT_EQ(engine->getViewManager(*view), manager);
            for (const char* name : managers) {
                const auto found = manager->getApiManager(name);
                EXPECT_TRUE(found && found->isEnable()) << name;
            }
            // The view still has its touches.
            engine.touchDown(0, {32, 32});
            engine.frame();
            EXPECT_TRUE(view->getRenderViewTouchManager()->isFocused());
            engine.touchUp(0, {32, 32});
            engine.frame();
            engine->removeRenderView("late");
            if (!failed || ::testing::Test::HasFailure()) {
                break;
            }
            ++failures;
        }
        EXPECT_GT(failures, 100);
    }
}

// The view's start shows the logo where its document asks for it; where memory was too short to
// make the logo, the start goes on without it, and a later start makes it and shows it.
TEST(ShortMemory, AViewWhoseLogoCouldNotBeMadeStartsWithoutItAndShowsItOnTheNextStart) {
    bool logoFailed = false;
    for (long allowed = 0; allowed < 400 && !logoFailed; ++allowed) {
        SCOPED_TRACE(allowed);
        TownView town;
        town.open();
        town.settle();
        const std::vector<service::Request> requests = town.server().requests();
        const auto styles = std::ranges::find_if(requests, [](const service::Request& request) {
            return request.path.ends_with("/styles/base/default.json");
        });
        ASSERT_NE(styles, requests.end());
        const std::string root = town.url(styles->path.substr(0, styles->path.find("/styles/")));
        // Its second overlay, of a name already taken, is told of as the start makes its
        // configurations, a little before the logo is made.
        const std::string document =
            R"({"terrain": {"system": "world"}, "technique": "map",
                           "display_logo": true, "maps": {"basemap": {"name": "base",
                           "layers": [{"id": "base", "type": "vector", "maxLevel": 18,
                           "terrain": true, "tile": ")" +
            root + R"(/tiles/base/[z]/[y]/[x]", "styles": [{"key": "default",
                           "url": ")" +
            root + R"(/styles/base/default.json"}]}]},
                           "overlays": [{"name": "twice", "layers": []},
                                        {"name": "twice", "layers": []}]}})";
        town.serveView("branded", document);
        town.serveView("branded_again", document);
        const test::LogCapture log;
        {
            // The start runs on this thread, whose one allocation after the line fails.
            std::optional<FailingAllocation> failing;
            const std::thread::id here = std::this_thread::get_id();
            std::mutex mutex;
            common::LogSink previous;
            {
                const std::lock_guard lock(mutex);
                previous = common::setLogSink([&](common::LogType type, std::string_view line) {
                    if (std::this_thread::get_id() == here &&
                        line.find("a second overlay is named twice") != std::string_view::npos) {
                        failing.emplace(allowed);
                    }
                    const std::lock_guard lock(mutex);
                    previous(type, line);
                });
            }
            town.manager()->changeViewInfo({.viewType = "branded"});
            town.settle();
            common::LogSink restored;
            {
                const std::lock_guard lock(mutex);
                restored = previous;
            }
            common::setLogSink(std::move(restored));
        }
        logoFailed = log.contains("fail to initialize system_scale_bar");
        const auto gui = town.manager<api::MapGuiManager>();
        ASSERT_TRUE(gui);
        if (logoFailed) {
            town.manager()->changeViewInfo({.viewType = "branded_again"});
            town.settle();
            const auto logo = gui->getSystemGuiLayer()->getLogo();
            ASSERT_TRUE(logo);
            EXPECT_TRUE(logo->isShow());
        }
    }
    EXPECT_TRUE(logoFailed) << "no failure reached the logo";
}

}  // namespace
}  // namespace orvex::app::config
