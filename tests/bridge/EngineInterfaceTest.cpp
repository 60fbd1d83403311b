/*
 * Calls the bridge as a host would and steps the engine by hand to see when each call takes
 * effect. Changes are queued as commands and run in engine.frame(), while getters answer at once
 * from the present state. A view is addressed by its name, and the objects kept for it in the
 * module and the connector go by the same name. Several tests make allocations fail at chosen
 * points and check that state and notifications stay whole.
 */
#include "bridge/EngineInterface.h"

#include <limits>
#include <numbers>

#include "app/api/map/MapGlobalAttributeManager.h"
#include "app/api/map/MapViewInfoManager.h"
#include "base/command/Command.h"
#include "bridge/MapAppModule.h"
#include "bridge/event/NativeConnector.h"
#include "public_api/values/protocols/MapGlobalAttributeManagerProtocol.h"
#include "public_api/values/protocols/MapViewInfoManagerProtocol.h"
#include "support/base/FailingAllocation.h"
#include "support/base/Throws.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::test {
namespace {

using bridge::EngineInterface;
using std::numbers::pi;
using Attributes = bridge::MapGlobalAttributeManagerProtocol;

// Joins an interface to a module over a test engine. Members are built in the order they are
// declared, and the module takes engine.shared() in its initializer, so the engine must stay above
// it; it is then also destroyed after the module.
class RunningInterface : public testing::Test {
protected:
    RunningInterface() {
        // Without a running controller the interface's calls throw "Not initialized", as the test
        // of a stopped module shows.
        module->onControllerInitialized();
        interface.setAppModule(module);
    }

    // Adds the view that the tests call "map" and returns the engine's own manager, not the
    // protocol object that fetch() gives. That manager can still be read after the module has
    // stopped.
    std::shared_ptr<app::api::MapGlobalAttributeManager> addView() {
        return engine.addManager<app::api::MapGlobalAttributeManager>(*engine.addBareView());
    }

    TestEngine engine;
    std::shared_ptr<bridge::MapAppModule> module =
        std::make_shared<bridge::MapAppModule>(engine.shared());
    EngineInterface interface;
};

TEST_F(RunningInterface, KeepsOneManagerForEachProtocol) {
    EXPECT_NE(interface.fetch<Attributes>(), nullptr);
    EXPECT_EQ(interface.fetch<Attributes>(), interface.fetch<Attributes>());
    // A manager's name is not a protocol's name. getManagerProtocol throws for a name it does not
    // know, while getManager answers null.
    EXPECT_THAT([&] { interface.getManagerProtocol("MapGlobalAttributeManager"); },
                ThrowsText<maps::OXUnavailableException>("-No matching manager found"));
    EXPECT_NE(interface.getManager("MapGlobalAttributeManager"), nullptr);
    EXPECT_EQ(interface.getManager("Nonsense"), nullptr);
}

TEST_F(RunningInterface, ChangesRunInOrderInTheNextFrame) {
    addView();
    const auto attributes = interface.fetch<Attributes>();
    attributes->setBuildingScale(0.25f, "map");
    attributes->setBuildingScale(0.5f, "map");
    // Both changes are still waiting, so the getter gives the initial 1.0. The frame then runs
    // them in order and the later 0.5 remains.
    EXPECT_EQ(attributes->getBuildingScale("map"), 1.0f);
    engine.frame();
    EXPECT_EQ(attributes->getBuildingScale("map"), 0.5f);
}

TEST_F(RunningInterface, AMissingViewOrManagerAnswersZero) {
    addView();
    const auto viewInfo = interface.fetch<bridge::MapViewInfoManagerProtocol>();
    // "map" is a view without a MapViewInfoManager, and "unknown" is no view at all. For both, the
    // changes do nothing when the frame runs and the getters give empty or zero values.
    for (const char* name : {"map", "unknown"}) {
        viewInfo->changeViewInfoWithAppName("app", "raster", name, false);
        viewInfo->setShowTileGrid(true, name);
        engine.frame();
        EXPECT_EQ(viewInfo->getViewInfoName(name), std::nullopt);
        EXPECT_EQ(viewInfo->getViewport(name), base::toolkit::RectangleI::Zero());
        EXPECT_EQ(viewInfo->getMaxLevel(name), 0);
    }
    interface.clearMemoryCache("unknown");
}

TEST_F(RunningInterface, OnceStoppedCallsThrowAndQueuedChangesAreDropped) {
    const auto engineAttributes = addView();
    const auto attributes = interface.fetch<Attributes>();
    attributes->setBuildingScale(0.5f, "map");
    // Stops the module while the change is still queued; the frame that follows must not apply it.
    module->onControllerDestroyed();
    engine.frame();
    // Read from the engine's manager, because the protocol's getters throw from here on.
    EXPECT_EQ(engineAttributes->getMapHeightScale(), 1.0f);

    // The protocol object was fetched while the module ran and outlives the stop. Its setter has
    // to throw as the getter does, or a host would believe that a change was queued.
    const std::function<void()> calls[] = {
        [&] { attributes->setBuildingScale(0.5f, "map"); },
        [&] { attributes->getBuildingScale("map"); },
        [&] { interface.clearDiskCache(); },
        [&] { interface.clearMemoryCache("map"); },
        [&] { interface.clearViewInfoCaches(); },
        [&] { interface.removeRenderView("map", nullptr); },
    };
    for (const auto& call : calls) {
        EXPECT_THAT(call, ThrowsText<maps::OXInitializeException>("Not initialized"));
    }
}

TEST_F(RunningInterface, ARemovalTakesAllThatIsKeptForTheView) {
    addView();
    module->addEventMediator("map");
    module->addAppShareBoard("map");
    const auto connector = std::make_shared<bridge::NativeConnector>();
    const auto view = std::make_shared<bridge::NativeEventDelegate>();
    connector->setDelegate(view, "map");

    interface.removeRenderView("map", connector);
    // The removal is itself a queued change, so the view can still be found until the frame has
    // run.
    EXPECT_NE(module->getRenderView("map"), nullptr);
    engine.frame();
    EXPECT_EQ(module->getRenderView("map"), nullptr);
    EXPECT_EQ(module->getEventMediator("map"), nullptr);
    EXPECT_EQ(module->getAppShareBoard("map"), nullptr);
    EXPECT_EQ(connector->getDelegate("map"), nullptr);
    // Losing its view does not stop the interface; calls that name no view go on working.
    interface.clearDiskCache();
}

// A view's new configuration makes its mediator anew; where memory is too short for the new one,
// the old one stays and the call answers as usual.
TEST_F(RunningInterface, AMediatorThatCannotBeMadeAnewLeavesTheOldOne) {
    addView();
    module->addEventMediator("map");
    const auto old = module->getEventMediator("map");
    {
        // The second argument is how many allocations in a row fail, here far more than the call
        // makes, so no retry inside it can succeed.
        const FailingAllocation failing(0, 1L << 40);
        EXPECT_NO_THROW(module->renewEventMediator("map"));
    }
    EXPECT_EQ(module->getEventMediator("map"), old);
    module->renewEventMediator("map");
    // `old` still holds the first mediator, so the new one cannot have been given the same
    // address. A null would pass this check as well, hence the next one.
    EXPECT_NE(module->getEventMediator("map"), old);
    EXPECT_NE(module->getEventMediator("map"), nullptr);
}

// The host's resize, whose command runs short of memory from its N-th allocation on, once or until
// it ends, as a listener of the view, which keeps what it hears as the labels and the GUI do,
// hears of the new rectangle: by the end of the frame the view and its listener have the
// rectangle whole, and the host has heard once that the engine took it.
TEST_F(RunningInterface, AResizeThatAListenerRunsShortForIsTakenWholeAndToldToTheHostOnce) {
    const auto view = engine.addBareView();
    engine.addManager<app::api::MapViewInfoManager>(*view);
    std::vector<int> heard;
    const auto listening = view->subscribe(view::RenderViewEventType::ViewportChanged, [&] {
        heard.push_back(view->getViewport().getRectangle().width);
    });
    struct Host : bridge::ViewChangeDelegate {
        void resizeCallback() override { ++told; }
        int told = 0;
    };
    const auto host = std::make_shared<Host>();
    const auto viewInfo = interface.fetch<bridge::MapViewInfoManagerProtocol>();
    int width = 100;
    // A burst of 1 lets a second attempt succeed at once; the longest burst fails everything until
    // the closing command resets it.
    for (const long burst : {1L, std::numeric_limits<long>::max()}) {
        int failures = 0;
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message() << "allocation " << allowed << ", burst " << burst);
            // Each run asks for another width than the run before, 120 first and then 100, so that
            // there is a change for the listener to hear.
            width = width == 100 ? 120 : 100;
            host->told = 0;
            std::vector<int>().swap(heard);  // so that hearing allocates
            // Lives outside the commands because one of them creates it and a later one ends it.
            std::optional<FailingAllocation> failing;
            bool failed = false;
            // Queued ahead of the resize, with the reset queued behind it. As commands run in
            // order, allocations fail only while the engine carries out the resize, not while the
            // host queues it.
            engine->invoke(base::command::MakeCommand([&] { failing.emplace(allowed, burst); }));
            viewInfo->setViewport("map", {0, 0, double(width), 80}, host);
            engine->invoke(base::command::MakeCommand([&] {
                // Asked before the reset, while the failing is still in force.
                failed = FailingAllocation::hasFailed();
                failing.reset();
            }));
            engine.frame();
            const int pixels = view->getViewport().getRectangle().width;
            EXPECT_EQ(host->told, 1);
            ASSERT_FALSE(heard.empty());
            // The listener may hear more than once when a step is repeated, so only the last width
            // it heard has to match.
            EXPECT_EQ(heard.back(), pixels);
            EXPECT_EQ(pixels, viewInfo->getViewport("map").width);
            // A second frame shows that no repeat is left over that would tell the host again.
            engine.frame();
            EXPECT_EQ(host->told, 1);
            EXPECT_EQ(view->getViewport().getRectangle().width, pixels);
            // The first run without a failure is the plain case: the listener hears exactly once,
            // and this burst is finished.
            if (!failed) {
                EXPECT_EQ(heard.size(), 1u);
                break;
            }
            ++failures;
        }
        // Proves that the resize did allocate and that failures really struck it.
        EXPECT_GT(failures, 0) << burst;
    }
}

// The connector's end tells each view that it is gone, with memory short for a while.
TEST(NativeConnectorShortOfMemory, ItsEndTellsEachViewAndAllocatesNothing) {
    struct Heard : bridge::NativeEventDelegate {
        void onDisconnected() noexcept override { ++disconnected; }
        int disconnected = 0;
    };
    const auto view = std::make_shared<Heard>();
    auto connector = std::make_unique<bridge::NativeConnector>();
    // A name too long for the string's own buffer needs heap memory to copy, so an end that copied
    // the names would run into the failing allocations.
    connector->setDelegate(view, "a view whose name is longer than a short string");
    connector->setDelegate(view, "map");
    {
        const FailingAllocation failing(0, 1000);
        connector.reset();
    }
    // One delegate set under two names is told once for each name.
    EXPECT_EQ(view->disconnected, 2);
}

TEST(EngineInterface, CatchesOnlyTheFrameworksOwnExceptions) {
    std::optional<EngineInterface::Error> error;
    EXPECT_TRUE(EngineInterface::catchException([] {}, &error));
    EXPECT_FALSE(error);
    // A quiet call and a caught framework exception both return true, so it is the error, not the
    // return value, that tells them apart. Its domain is the exception's class name.
    EXPECT_TRUE(
        EngineInterface::catchException([] { throw maps::OXInitializeException("x"); }, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "OXInitializeException");
    EXPECT_THROW(EngineInterface::catchException([] { throw std::logic_error("x"); }, &error),
                 std::logic_error);
}

TEST(EngineInterface, BringsAnglesIntoOneTurn) {
    // Whole turns are taken off or added: 7 pi loses three and becomes pi, and -pi/2 gains one.
    // Both ends of the range occur, as 2 pi stays 2 pi while -2 pi becomes 0.
    const std::pair<double, double> cases[] = {
        {7 * pi, pi}, {-pi / 2, 3 * pi / 2}, {2 * pi, 2 * pi}, {-2 * pi, 0}};
    for (const auto& [angle, expected] : cases) {
        EXPECT_NEAR(EngineInterface::normalizeAngle(angle), expected, 1e-12) << angle;
    }
    // Near 6.28e10 neighbouring doubles lie about 7.6e-6 apart, so the added 1 comes back less
    // exactly and the tolerance is wider than above.
    EXPECT_NEAR(EngineInterface::normalizeAngle(2 * pi * 1e10 + 1), 1, 1e-4);
}

TEST(EngineInterface, ConvertsColorsWithoutLossOrOverflow) {
    const auto rgba = [](platform::Color color) {
        return EngineInterface::uiColorToNative(color).getRGBAColor();
    };
    // 0.5 * 255 is 127.5 and is cut to 127, which is 0x7F.
    EXPECT_EQ(rgba({0, 0, 0, 0.5}), 0x0000007Fu);
    // Components are held within 0 to 1 before scaling, so 1.5 gives 0xFF and -0.5 gives 0. NaN
    // compares false with every bound and has to end as 0 too.
    EXPECT_EQ(rgba({1.5, -0.5, std::numeric_limits<double>::quiet_NaN(), 1}), 0xFF0000FFu);
    // Because fractions are cut, a component that came out a hair below its whole number would
    // lose one. Trying all 256 blues shows that none does. Blue sits above the alpha byte, hence
    // the shift by 8.
    for (std::uint32_t blue = 0; blue <= 0xFF; ++blue) {
        ASSERT_EQ(rgba(platform::Color::Hex(blue)), blue << 8 | 0xFF);
    }
}

}  // namespace
}  // namespace orvex::test
