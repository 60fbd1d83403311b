/*
 * Checks what the bridge's creations leave behind, and what they tell the host, when memory runs
 * out partway. Each sweep makes something under a fresh id with allocations failing from a given
 * one on, lets the engine run again with memory back, and compares the outcome with what the
 * engine's managers hold. The allowance grows by one with each pass until a pass meets no failure,
 * so every allocation in the guarded stretch has failed once by then. The bridge managers of the
 * fixture do the making, while the engine's managers, kept beside them, are asked for the truth.
 */
#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <string>

#include "app/api/ExternalResourceManager.h"
#include "app/api/TouchInteractionManager.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/gui/component/Bitmap.h"
#include "app/api/label/style/IPointLabelStyle.h"
#include "app/api/map/MapLabelManager.h"
#include "app/api/route/MapRouteManager.h"
#include "app/api/route/style/IRouteStyle.h"
#include "app/api/shape/DimScreen.h"
#include "app/api/shape/MapVectorManager.h"
#include "bridge/MapAppModule.h"
#include "bridge/managers/MapDimScreenManager.h"
#include "bridge/managers/MapGuiManager.h"
#include "bridge/managers/MapLabelManager.h"
#include "bridge/managers/MapRouteManager.h"
#include "bridge/managers/MapVectorShapeManager.h"
#include "public_api/values/InfoWindowDescription.h"
#include "support/base/FailingAllocation.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {
namespace {

/// A creation of the bridge under an id, and whether the engine holds one under it.
struct Making {
    // Names the kind in a failure's trace and also begins its ids, which keeps the ids of
    // different kinds apart.
    const char* name;
    // Sends the creation. The answer comes through `made` later, in a frame, so whatever that
    // callback refers to must live until then.
    std::function<void(const std::string& id, std::function<void(bool)> made)> create;
    // Asks the engine's own manager and not the bridge, so the answer does not depend on what the
    // bridge believes.
    std::function<bool(const std::string& id)> holds;
};

// One view with the managers that the kinds under test need. Those that a test questions later are
// kept in members, and the external resource and touch managers are added without being kept.
class BridgedMaking : public testing::Test {
protected:
    BridgedMaking() {
        module->onControllerInitialized();
        engine.addManager<app::api::ExternalResourceManager>(*view);
        labels = engine.addManager<app::api::MapLabelManager>(*view);
        routes = engine.addManager<app::api::MapRouteManager>(*view);
        vectors = engine.addManager<app::api::MapVectorManager>(*view);
        dim = engine.addManager<app::api::MapDimScreenManager>(*view);
        engine.addManager<app::api::TouchInteractionManager>(*view);
        gui = engine.addManager<app::api::MapGuiManager>(*view);
    }

    // The functions capture this fixture, so the table may be used while the test runs but must
    // not outlive it.
    std::vector<Making> makings() {
        return {
            {"label layer",
             [this](const std::string& id, auto made) {
                 labelBridge.createLabelLayer({.layerID = id}, "map", std::move(made));
             },
             [this](const std::string& id) { return labels->holdsGroup(id); }},
            {"layer of levels of detail",
             [this](const std::string& id, auto made) {
                 // Both kinds of label layer are looked up through the same holdsGroup. Their ids
                 // still differ, because they begin with different names.
                 labelBridge.createLodLabelLayer({.layerID = id}, "map", std::move(made));
             },
             [this](const std::string& id) { return labels->holdsGroup(id); }},
            {"route layer",
             [this](const std::string& id, auto made) {
                 routeBridge.createRouteLayer(id, 1, "map", std::move(made));
             },
             [this](const std::string& id) { return routes->holdsLayer(id); }},
            {"shape layer",
             [this](const std::string& id, auto made) {
                 shapeBridge.createShapeLayer(id, 1, 0, "map", std::move(made));
             },
             [this](const std::string& id) { return vectors->findLayer(id) != nullptr; }},
            {"POI animator",
             [this](const std::string& id, auto made) {
                 labelBridge.createDropPoiAnimator(id, {}, 1, 30.0f, false, false, "map",
                                                   std::move(made));
             },
             [this](const std::string& id) { return labels->holdsAnimator(id); }},
            {"shape animator",
             [this](const std::string& id, auto made) {
                 shapeBridge.createShapeAnimator(id, {}, 1, kWave, false, "map", std::move(made));
             },
             [this](const std::string& id) { return vectors->holdsAnimator(id); }},
            {"dim screen's animator",
             [this](const std::string& id, auto made) {
                 dimBridge.createShapeAnimator(id, {}, 1, kWave, false, "map", std::move(made));
             },
             [this](const std::string& id) { return dim->holdsAnimator(id); }},
            {"info window animator",
             [this](const std::string& id, auto made) {
                 guiBridge.createInfoWindowAnimator(id, {}, 1, 30.0f, false, "map",
                                                    std::move(made));
             },
             [this](const std::string& id) { return gui->holdsInfoWindowAnimator(id); }},
            {"sprite GUI",
             [this](const std::string& id, auto made) {
                 guiBridge.createSpriteGui(spriteOf(id), "map", std::move(made));
             },
             [this](const std::string& id) { return holdsSprite(id); }},
            {"sprite GUI's update",
             [this](const std::string& id, auto made) {
                 // An update needs a sprite to replace, so one is created first and given a frame
                 // of its own with memory intact. The failing frame that follows then strikes the
                 // update alone. Where the old sprite survives a failed update, the engine still
                 // holds the id, and the host must be told true.
                 const auto description = spriteOf(id);
                 guiBridge.createSpriteGui(description, "map", {});
                 engine.frame();
                 guiBridge.updateSpriteGui(description, "map", std::move(made));
             },
             [this](const std::string& id) { return holdsSprite(id); }},
            {"info window",
             [this](const std::string& id, auto made) {
                 guiBridge.createInfoWindow(windowOf(id), "map", std::move(made));
             },
             [this](const std::string& id) { return holdsWindow(id); }},
            {"info window's update",
             [this](const std::string& id, auto made) {
                 // As for the sprite, the window exists before its update is sent, and the same
                 // description serves for both.
                 const auto description = windowOf(id);
                 guiBridge.createInfoWindow(description, "map", {});
                 engine.frame();
                 guiBridge.updateInfoWindow(description, "map", std::move(made));
             },
             [this](const std::string& id) { return holdsWindow(id); }},
        };
    }

    // The smallest description the tests need: a name, and a main layout to which a picture can be
    // added. The name goes without the engine's prefix, which holdsSprite puts before it.
    static std::shared_ptr<maps::SpriteGuiDescription> spriteOf(const std::string& id) {
        auto description = std::make_shared<maps::SpriteGuiDescription>();
        description->name = id;
        description->main = std::make_shared<maps::GuiLayout>("main");
        return description;
    }

    /// A window with a stretched body, which the engine takes.
    static std::shared_ptr<maps::InfoWindowDescription> windowOf(const std::string& id) {
        auto description = std::make_shared<maps::InfoWindowDescription>();
        description->name = id;
        auto body = std::make_shared<maps::GuiImage>("body");
        // Eight by eight pixels of four bytes each need 256 bytes.
        body->image = platform::Image::FromPixels(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200));
        body->setImageStretch({.top = 2, .left = 2, .bottom = 2, .right = 2});
        description->body = std::move(body);
        return description;
    }

    /// A frame with every allocation failing from the `allowed`-th on, then one with memory back.
    void run(long allowed) {
        {
            // The guard lives as long as this block. Its result is read inside, and the second
            // frame runs after it has gone, with memory back.
            const FailingAllocation failing(allowed);
            engine.frame();
            failed = FailingAllocation::hasFailed();
        }
        engine.frame();
    }

    bool holdsSprite(const std::string& id) const {
        // The engine knows a sprite by the bridge's prefix and the host's name together, so asking
        // with the bare id would miss it.
        return gui->getSpriteLayer()->holdsSprite(
            std::string(bridge::MapGuiManager::kSpritePrefix) + id);
    }

    bool holdsWindow(const std::string& id) const {
        return gui->getInfoWindowLayer()->holdsInfoWindow(
            std::string(bridge::MapGuiManager::kInfoWindowPrefix) + id);
    }

    // Declared first because the view and the module are built from it. The bridge managers come
    // after the module for the same reason.
    TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    /// Whether an allocation failed in the last `run`.
    bool failed = false;
    std::shared_ptr<app::api::MapLabelManager> labels;
    std::shared_ptr<app::api::MapRouteManager> routes;
    std::shared_ptr<app::api::MapVectorManager> vectors;
    std::shared_ptr<app::api::MapDimScreenManager> dim;
    std::shared_ptr<app::api::MapGuiManager> gui;
    std::shared_ptr<bridge::MapAppModule> module =
        std::make_shared<bridge::MapAppModule>(engine.shared());
    bridge::MapLabelManager labelBridge{module};
    bridge::MapRouteManager routeBridge{module};
    bridge::MapVectorShapeManager shapeBridge{module};
    bridge::MapDimScreenManager dimBridge{module};
    bridge::MapGuiManager guiBridge{module};
    // Shared by the shape animator and the dim screen's animator, which take wave data where the
    // drop animators take a height.
    const std::vector<maps::WaveAnimationData> kWave{{1.0f, 0.0f, 0.0f, 40.0f, 0}};
};

// The host hears once, in the frame that runs the making of a layer or an animator, whether the
// engine holds what it made: for each allocation of that frame failing in turn, what it hears is
// what the engine holds, and the same id made again with memory back is made.
TEST_F(BridgedMaking, TellsTheHostWhetherTheEngineHoldsWhatItMadeWhereMemoryRanShort) {
    // The table is a temporary, which a range-based for keeps alive until the loop ends, so the
    // reference to its entry stays valid.
    for (const Making& making : makings()) {
        SCOPED_TRACE(making.name);
        // Counts the passes in which nothing was made. The check after the sweep needs at least
        // one, as otherwise no failure would have prevented a making and the test would have
        // proved little.
        int unmade = 0;
        // There is no bound, as the number of allocations is not known beforehand. If the frame
        // makes 40, then 0 to 39 allowed each bring a failure, and the pass with 40 is the first
        // without one and ends the loop.
        for (long allowed = 0;; ++allowed) {
            // A new id for each pass, such as "route layer0" and then "route layer1", so that what
            // an earlier pass made cannot be mistaken for this one's.
            const std::string id = making.name + std::to_string(allowed);
            int told = 0;
            // Empty until the host has been told, which sets silence apart from an answer of
            // false.
            std::optional<bool> heard;
            making.create(id, [&](bool made) {
                ++told;
                heard = made;
            });
            // This local hides the fixture's member of the same name, which is set by `run` alone.
            bool failed = false;
            {
                // The creation was sent before the guard was set up, so failures strike the frame
                // that carries it out and not the sending.
                const FailingAllocation failing(allowed);
                engine.frame();
                failed = FailingAllocation::hasFailed();
            }
            // Gives a late or repeated answer the chance to arrive before the answers are counted.
            engine.frame();
            // This has to be an ASSERT: it leaves the test when no answer came, and the code below
            // reads `heard` as if it held one.
            ASSERT_EQ(told, 1) << "failing from allocation " << allowed;
            EXPECT_EQ(heard, making.holds(id)) << "failing from allocation " << allowed;
            if (!*heard) {
                ++unmade;
                // The second attempt overwrites `heard` but leaves `told` alone, so the count
                // speaks of the first attempt.
                making.create(id, [&](bool made) { heard = made; });
                engine.frame();
                EXPECT_TRUE(heard.value_or(false));
                EXPECT_TRUE(making.holds(id));
            }
            // A pass without a failure is an ordinary creation, so it must have succeeded, and
            // there is no later allocation left to try.
            if (!failed) {
                EXPECT_TRUE(*heard);
                break;
            }
        }
        EXPECT_GT(unmade, 0);
    }
}

/// A picture of its own for each `seed`, so that no view has it converted already.
platform::ImagePtr pictureOf(long seed) {
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 200);
    // The two low bytes of the seed go into the first pixel, which keeps seeds up to 65535 apart.
    // Seed 1000, for example, gives 232 and 3, since 3 * 256 + 232 = 1000.
    pixels[0] = static_cast<std::uint8_t>(seed);
    pixels[1] = static_cast<std::uint8_t>(seed >> 8);
    return platform::Image::FromPixels(8, 8, pixels);
}

// A style that the engine keeps under its id as it was first made fails whole where memory is too
// short for one of its pictures, so that the same addition makes it with its pictures.
TEST_F(BridgedMaking, AStyleWhosePictureMemoryWasTooShortForIsNotKeptWithoutIt) {
    // Gives three answers: empty when the style is not held, false when it is held without its
    // picture, and true when it is complete. The false case is the one that must not occur.
    const auto poiIcon = [this](const std::string& id) -> std::optional<bool> {
        // An id that is not held answers the default style.
        const auto style = labels->getStyle(id);
        // The conditions are tried from left to right, so a null style is not read, and an empty
        // list returns here before front() is called on it below.
        if (!style || style->getDatas().id != id || style->getDatas().styles.empty()) {
            return std::nullopt;
        }
        return style->getDatas().styles.front().unit.icon.symbol != nullptr;
    };
    for (long allowed = 0;; ++allowed) {
        const std::string id = "poi" + std::to_string(allowed);
        maps::PerLevelPoiStyle level;
        // The sweeps take their seeds from 0, 1000, 2000 and 3000 upwards, so their pictures stay
        // apart as long as a sweep has no more than a thousand passes.
        level.iconStyle.symbol = pictureOf(allowed);
        labelBridge.createPoiStyle({level}, id, "map");
        bool failed = false;
        {
            const FailingAllocation failing(allowed);
            engine.frame();
            failed = FailingAllocation::hasFailed();
        }
        engine.frame();
        // Both an absent style and a complete one pass here, because an empty optional differs
        // from one that holds false.
        EXPECT_NE(poiIcon(id), std::optional(false)) << "failing from allocation " << allowed;
        // The same addition is sent whether or not the first one succeeded. It must make a style
        // that is missing and leave a complete one complete.
        labelBridge.createPoiStyle({level}, id, "map");
        engine.frame();
        EXPECT_EQ(poiIcon(id), std::optional(true)) << "failing from allocation " << allowed;
        if (!failed) {
            break;
        }
    }

    // The same three answers as for the POI style, read from the first pattern of the route style.
    const auto routePattern = [this](const std::string& id) -> std::optional<bool> {
        const auto style = routes->getRouteStyle(id);
        if (!style || style->getDatas().id != id || style->getDatas().patterns.empty()) {
            return std::nullopt;
        }
        return style->getDatas().patterns.front().pattern != nullptr;
    };
    // Pattern index 0 refers to the single picture that each pass puts into `patterns`.
    maps::RouteStyle look{.styles = {{.width = 8, .patternIndex = 0}}};
    for (long allowed = 0;; ++allowed) {
        const std::string id = "route" + std::to_string(allowed);
        const std::vector<maps::RoutePattern> patterns{{.pattern = pictureOf(1000 + allowed)}};
        bool failed = false;
        {
            // Here the guard covers the call to the bridge and not the frame, so the failures
            // strike while the style is being sent. The exception can reach the caller, hence the
            // catch.
            const FailingAllocation failing(allowed);
            try {
                routeBridge.createRouteStyleSet({look}, patterns, id, "map");
            } catch (const std::bad_alloc&) {
                // The host's side logs it; nothing was sent.
            }
            // Stands after the catch so that it is also read when the call has thrown, and before
            // the block ends the guard.
            failed = FailingAllocation::hasFailed();
        }
        // Runs with memory back and carries out whatever was sent. After an exception there is
        // nothing, and the style must be absent.
        engine.frame();
        EXPECT_NE(routePattern(id), std::optional(false)) << "failing from allocation " << allowed;
        routeBridge.createRouteStyleSet({look}, patterns, id, "map");
        engine.frame();
        EXPECT_EQ(routePattern(id), std::optional(true)) << "failing from allocation " << allowed;
        if (!failed) {
            break;
        }
    }
}

// A GUI that memory was too short for one of its pictures for is not made without it: where the
// engine holds the sprite or the window, it has its picture, and the same creation with memory
// back makes it with its picture.
TEST_F(BridgedMaking, AGuiWhosePictureMemoryWasTooShortForIsNotMadeWithoutIt) {
    using app::api::gui::component::Bitmap;
    // The cast gives null for a missing component as well as for one of another type, so both
    // count as having no picture. The width of 8 is that of the pictures from pictureOf.
    const auto pictured = [](const auto& component) {
        const auto bitmap = std::dynamic_pointer_cast<Bitmap>(component);
        // Without its picture, a bitmap shows two transparent pixels of its own.
        return bitmap && bitmap->getImage() && bitmap->getImage()->getWidth() == 8;
    };
    const auto sprite = [&](const std::string& id) -> std::optional<bool> {
        if (!holdsSprite(id)) {
            return std::nullopt;
        }
        const auto held = gui->getSpriteLayer()->getSprite(
            std::string(bridge::MapGuiManager::kSpritePrefix) + id);
        return pictured(held->findComponent("picture"));
    };
    const auto window = [&](const std::string& id) -> std::optional<bool> {
        if (!holdsWindow(id)) {
            return std::nullopt;
        }
        const auto held = gui->getInfoWindowLayer()->getInfoWindow(
            std::string(bridge::MapGuiManager::kInfoWindowPrefix) + id);
        return pictured(held->findComponent("picture"));
    };
    // Each function does one pass for its kind of GUI and leaves in the fixture's `failed` whether
    // an allocation failed, which the loop below reads to know when to end.
    const std::function<void(long)> kinds[] = {
        [&](long allowed) {
            const std::string id = "sprite" + std::to_string(allowed);
            const auto description = spriteOf(id);
            auto picture = std::make_shared<maps::GuiImage>("picture");
            picture->image = pictureOf(2000 + allowed);
            // The picture joins the layout before the description is sent, and the second creation
            // sends the same description, picture included.
            description->main->addChild(picture);
            guiBridge.createSpriteGui(description, "map", {});
            run(allowed);
            // The sprite may be absent after the failure, but if it is there it must have its
            // picture.
            EXPECT_NE(sprite(id), std::optional(false)) << "failing from allocation " << allowed;
            guiBridge.createSpriteGui(description, "map", {});
            engine.frame();
            EXPECT_EQ(sprite(id), std::optional(true)) << "failing from allocation " << allowed;
        },
        [&](long allowed) {
            const std::string id = "window" + std::to_string(allowed);
            const auto description = windowOf(id);
            auto picture = std::make_shared<maps::GuiImage>("picture");
            picture->image = pictureOf(3000 + allowed);
            // The picture hangs below the body, so the window's findComponent has to reach into
            // the body to find it.
            description->body->setChild(picture);
            guiBridge.createInfoWindow(description, "map", {});
            run(allowed);
            EXPECT_NE(window(id), std::optional(false)) << "failing from allocation " << allowed;
            guiBridge.createInfoWindow(description, "map", {});
            engine.frame();
            EXPECT_EQ(window(id), std::optional(true)) << "failing from allocation " << allowed;
        },
    };
    for (const auto& kind : kinds) {
        // The allowance starts again from 0 for each kind, since the two need not allocate the
        // same number of times.
        for (long allowed = 0;; ++allowed) {
            kind(allowed);
            if (!failed) {
                break;
            }
        }
    }
}

}  // namespace
}  // namespace orvex::test
