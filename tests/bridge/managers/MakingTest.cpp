#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <string>

#include "app/api/ExternalResourceManager.h"
#include "app/api/TouchInteractionManager.h"
#include "app/api/gui/GuiLayers.h"
#include "app/api/gui/MapGuiManager.h"
#include "app/api/map/MapLabelManager.h"
#include "app/api/route/MapRouteManager.h"
#include "app/api/shape/DimScreen.h"
#include "app/api/shape/MapVectorManager.h"
#include "bridge/MapAppModule.h"
#include "bridge/managers/MapDimScreenManager.h"
#include "bridge/managers/MapGuiManager.h"
#include "bridge/managers/MapLabelManager.h"
#include "bridge/managers/MapRouteManager.h"
#include "bridge/managers/MapVectorShapeManager.h"
#include "support/base/FailingAllocation.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {
namespace {

/// A creation of the bridge under an id, and whether the engine holds one under it.
struct Making {
    const char* name;
    std::function<void(const std::string& id, std::function<void(bool)> made)> create;
    std::function<bool(const std::string& id)> holds;
};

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

    std::vector<Making> makings() {
        return {
            {"label layer",
             [this](const std::string& id, auto made) {
                 labelBridge.createLabelLayer({.layerID = id}, "map", std::move(made));
             },
             [this](const std::string& id) { return labels->holdsGroup(id); }},
            {"layer of levels of detail",
             [this](const std::string& id, auto made) {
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
                 auto description = std::make_shared<maps::SpriteGuiDescription>();
                 description->name = id;
                 description->main = std::make_shared<maps::GuiLayout>("main");
                 guiBridge.createSpriteGui(description, "map", std::move(made));
             },
             [this](const std::string& id) {
                 return gui->getSpriteLayer()->holdsSprite(
                     std::string(bridge::MapGuiManager::kSpritePrefix) + id);
             }},
        };
    }

    TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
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
    const std::vector<maps::WaveAnimationData> kWave{{1.0f, 0.0f, 0.0f, 40.0f, 0}};
};

// The host hears once, in the frame that runs the making of a layer or an animator, whether the
// engine holds what it made: for each allocation of that frame failing in turn, what it hears is
// what the engine holds, and the same id made again with memory back is made.
TEST_F(BridgedMaking, TellsTheHostWhetherTheEngineHoldsWhatItMadeWhereMemoryRanShort) {
    for (const Making& making : makings()) {
        SCOPED_TRACE(making.name);
        int unmade = 0;
        for (long allowed = 0;; ++allowed) {
            const std::string id = making.name + std::to_string(allowed);
            int told = 0;
            std::optional<bool> heard;
            making.create(id, [&](bool made) {
                ++told;
                heard = made;
            });
            bool failed = false;
            {
                const FailingAllocation failing(allowed);
                engine.frame();
                failed = FailingAllocation::hasFailed();
            }
            engine.frame();
            ASSERT_EQ(told, 1) << "failing from allocation " << allowed;
            EXPECT_EQ(heard, making.holds(id)) << "failing from allocation " << allowed;
            if (!*heard) {
                ++unmade;
                making.create(id, [&](bool made) { heard = made; });
                engine.frame();
                EXPECT_TRUE(heard.value_or(false));
                EXPECT_TRUE(making.holds(id));
            }
            if (!failed) {
                EXPECT_TRUE(*heard);
                break;
            }
        }
        EXPECT_GT(unmade, 0);
    }
}

}  // namespace
}  // namespace orvex::test
