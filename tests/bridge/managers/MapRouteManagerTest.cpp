#include "bridge/managers/MapRouteManager.h"

#include <gmock/gmock.h>

#include "app/api/route/IRouteLayer.h"
#include "app/api/route/MapRouteManager.h"
#include "bridge/MapAppModule.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {
namespace {

using Engine = app::api::MapRouteManager;

class BridgedRoutes : public testing::Test {
protected:
    BridgedRoutes() {
        module->onControllerInitialized();
        routes = engine.addManager<Engine>(*view);
        bridge.createRouteLayer("L", 1, "map", {});
        engine.frame();
    }

    /// Adds a route of two points under `id`, whose answers go to `heard`.
    void add(const std::string& id, std::vector<bool>& heard) {
        const maps::RouteSegment segment{
            {maps::MapPoint(127.0, 37.5), maps::MapPoint(127.01, 37.5)}, 0};
        bridge.createRoute(
            id, "s", 0, {segment}, "L", [&heard](bool built) { heard.push_back(built); }, "map");
    }

    TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
    std::shared_ptr<Engine> routes;
    std::shared_ptr<bridge::MapAppModule> module =
        std::make_shared<bridge::MapAppModule>(engine.shared());
    bridge::MapRouteManager bridge{module};
};

// The host hears once of each route whether it was built: once its build has ended, or at once
// where the engine builds nothing for it now.
TEST_F(BridgedRoutes, TellTheHostOnceWhetherEachRouteWasBuilt) {
    std::vector<bool> first;
    add("r", first);
    engine.frame();
    engine.finishProcessing();
    EXPECT_EQ(first, std::vector{true});
    EXPECT_TRUE(routes->getLayer("L")->getRoute("r")->isShow());

    // The engine holds the id: it keeps the route that it has, built, and keeps no completion.
    std::vector<bool> taken;
    add("r", taken);
    engine.frame();
    engine.finishProcessing();
    EXPECT_EQ(taken, std::vector{true});
    EXPECT_EQ(first, std::vector{true});
}

}  // namespace
}  // namespace orvex::test
