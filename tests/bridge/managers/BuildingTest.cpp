#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/api/ExternalResourceManager.h"
#include "app/api/IApiObject.h"
#include "app/api/route/IRoute.h"
#include "app/api/route/IRouteLayer.h"
#include "app/api/route/MapRouteManager.h"
#include "app/api/shape/MapVectorManager.h"
#include "app/api/shape/VectorLayer.h"
#include "bridge/MapAppModule.h"
#include "bridge/managers/MapRouteManager.h"
#include "bridge/managers/MapVectorShapeManager.h"
#include "support/base/FailingAllocation.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {
namespace {

using maps::MapPoint;

/// What the engine holds under an id: whether it is an item of that id (not the stand-in), and
/// whether that is built.
struct Held {
    bool ofTheId = false;
    bool built = false;
};

template <class Item>
Held HeldOf(const std::shared_ptr<Item>& item, const std::string& id) {
    const auto* object = dynamic_cast<const app::api::IApiObject*>(item.get());
    return {item && item->getId() == id, object && object->isInitialize()};
}

/// An addition of the bridge whose item the engine builds on the processing thread.
struct Building {
    const char* name;
    std::function<void(const std::string& id, std::function<void(bool)> built)> add;
    std::function<Held(const std::string& id)> held;
};

class BridgedBuilding : public testing::Test {
protected:
    BridgedBuilding() {
        module->onControllerInitialized();
        engine.addManager<app::api::ExternalResourceManager>(*view);
        routes = engine.addManager<app::api::MapRouteManager>(*view);
        vectors = engine.addManager<app::api::MapVectorManager>(*view);
        routeBridge.createRouteLayer("routes", 1, "map", {});
        shapeBridge.createShapeLayer("shapes", 1, 0, "map", {});
        shapeBridge.createPolygonStyleSet({{{{.color = maps::Color::Hex(0xFF0000)}}}}, "red",
                                          "map");
        engine.frame();
    }

    std::vector<Building> buildings() {
        const std::vector<MapPoint> line{MapPoint(127.0, 37.5), MapPoint(127.01, 37.5)};
        const std::vector<MapPoint> square{MapPoint(127.0, 37.5), MapPoint(127.01, 37.5),
                                           MapPoint(127.01, 37.51), MapPoint(127.0, 37.51)};
        return {
            {"route",
             [this, line](const std::string& id, auto built) {
                 routeBridge.createRoute(id, "s", 0, {{line, 0}}, "routes", std::move(built),
                                         "map");
             },
             [this](const std::string& id) {
                 return HeldOf(routes->getLayer("routes")->getRoute(id), id);
             }},
            {"polygon",
             [this, square](const std::string& id, auto built) {
                 shapeBridge.createMapPolygonShapes(
                     {id}, {{.styleID = "red", .polygons = {maps::MapPolygon(square, {}, 0)}}},
                     "shapes",
                     [built = std::move(built)](std::span<const bool> each) { built(each[0]); },
                     "map");
             },
             [this](const std::string& id) {
                 return HeldOf(vectors->getLayer("shapes")->getPolygon(id), id);
             }},
        };
    }

    TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<app::api::MapRouteManager> routes;
    std::shared_ptr<app::api::MapVectorManager> vectors;
    std::shared_ptr<bridge::MapAppModule> module =
        std::make_shared<bridge::MapAppModule>(engine.shared());
    bridge::MapRouteManager routeBridge{module};
    bridge::MapVectorShapeManager shapeBridge{module};
};

// An item whose build memory ran short for on the processing thread, at each allocation in turn of
// that thread from the task before the build on, is told to the host once, as not built where the
// engine holds nothing of it, and the same addition makes it again. The allocator fails on one
// thread only: the processing thread arms it in a task of its own, held to run just before the
// build, and takes it away in one just after.
TEST_F(BridgedBuilding, TellsTheHostOfABuildThatMemoryRanShortForAndTheSameAdditionMakesItAgain) {
    for (const auto& [name, add, held] : buildings()) {
        for (long allowed = 0;; ++allowed) {
            const std::string id = "item" + std::to_string(allowed);
            std::optional<FailingAllocation> failing;
            bool ranShort = false;
            const auto release = engine.holdProcessing();
            engine->requestProcessing([&] { failing.emplace(allowed); }, {}, "arm");
            std::vector<bool> heard;
            add(id, [&heard](bool built) { heard.push_back(built); });
            engine.frame();
            engine->requestProcessing(
                [&] {
                    ranShort = FailingAllocation::hasFailed();
                    failing.reset();
                },
                {}, "disarm");
            release();
            engine.finishProcessing();

            ASSERT_EQ(heard.size(), 1u) << name << ", from allocation " << allowed;
            const Held item = held(id);
            EXPECT_EQ(item.ofTheId, heard[0]) << name << ", from allocation " << allowed;
            EXPECT_EQ(item.built, heard[0]) << name << ", from allocation " << allowed;
            if (!heard[0]) {
                std::vector<bool> again;
                add(id, [&again](bool built) { again.push_back(built); });
                engine.frame();
                engine.finishProcessing();
                EXPECT_EQ(again, std::vector{true}) << name << ", from allocation " << allowed;
                EXPECT_TRUE(held(id).built) << name << ", from allocation " << allowed;
            }
            if (!ranShort) {
                break;
            }
        }
    }
}

}  // namespace
}  // namespace orvex::test
