#include <gmock/gmock.h>
#include <orvex/maps.h>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "bridge/host/GLMapContainer.h"
#include "bridge/host/MTLMapContainer.h"
#include "platform/Device.h"
#include "support/base/ErrorLines.h"
#include "support/base/FailingAllocation.h"
#include "support/host/TestHost.h"
#include "support/platform/Pixels.h"

namespace orvex::maps {
namespace {

using test::TestApplication;
using test::TestHost;
using testing::ElementsAre;

/// Containers made while it lives use Metal.
struct MetalRequested {
    MetalRequested() { OXViewContainer::setUseMetal(true); }
    ~MetalRequested() {
        OXViewContainer::setUseMetal(false);
        OXViewContainer::setUseGL(false);
    }
};

bool isMetal(const TestHost& host) {
    return dynamic_cast<const bridge::MTLMapContainer*>(host.container->renderView().get());
}

TEST(MetalContainer, IsChosenWhenAskedForUnlessOpenGLESIsForced) {
    TestApplication application;
    {
        const MetalRequested metal;
        EXPECT_TRUE(isMetal(TestHost(application)));
        OXViewContainer::setUseGL(true);
        EXPECT_FALSE(isMetal(TestHost(application)));
    }
    EXPECT_FALSE(isMetal(TestHost(application)));
}

// Some models' GPUs need shaders without fast math; a screen that does not say its density
// counts as a dense one.
TEST(MetalContainer, TellsTheEngineOfTheGPUAndTheScreen) {
    const struct {
        int modelCode;
        bool fastMath;
    } cases[] = {{11, false}, {56, false}, {68, false}, {45, true}, {57, true}};
    for (const auto& c : cases) {
        TestApplication application;
        const MetalRequested metal;
        platform::Screen::Main().pixelsPerInch = 0;
        platform::Device::Current().modelCode = c.modelCode;
        TestHost host(application);
        host.start();
        ASSERT_TRUE(isMetal(host));
        const app::AppInfo& info = host.container->getEngine()->getAppInfo();
        EXPECT_EQ(info.deviceInfo.renderer.fastMath, c.fastMath) << c.modelCode;
        EXPECT_EQ(info.deviceInfo.display.pixelsPerInch, 200) << c.modelCode;
        EXPECT_EQ(info.deviceInfo.renderer.deviceType, graphics::device::GraphicsDeviceType::Metal);
    }
}

TEST(MetalContainer, AResizeWhileDrawingStopsAndStartsFramesAroundIt) {
    TestApplication application;
    const MetalRequested metal;
    TestHost host(application);
    host.start();
    application.frame();
    std::vector<std::string> heard;
    std::vector<platform::NotificationCenter::Observation> observations;
    for (const std::string name :
         {"ZelEngineRenderingStopped", "ZelViewResized", "ZelEngineRenderingStarted"}) {
        observations.push_back(platform::NotificationCenter::Default().addObserver(
            name, nullptr, [&heard, name](auto&) { heard.push_back(name); }));
    }
    application.window.resize(200, 120);
    application.frame();
    EXPECT_THAT(heard, ElementsAre("ZelEngineRenderingStopped", "ZelViewResized",
                                   "ZelEngineRenderingStarted"));
    EXPECT_EQ(host.container->getEngine()->getViewSize(), base::toolkit::SizeU(200, 120));
}

// Memory that runs short as frames stop or start is an error line, never an exception in the host,
// and the frames start again once it has passed.
TEST(MetalContainer, FramesThatMemoryRunsOutForAsTheyStopOrStartThrowNothingIntoTheHost) {
    TestApplication application;
    const MetalRequested metal;
    TestHost host(application);
    host.start();
    application.frame();
    OXViewContainer& container = *host.container;
    bool failed = true;
    for (long point = 0; failed; ++point) {
        SCOPED_TRACE(point);
        {
            const test::FailingAllocation failing(point);
            EXPECT_NO_THROW(container.stopRendering());
            EXPECT_NO_THROW(container.startRendering());
            failed = test::FailingAllocation::hasFailed();
        }
        container.startRendering();
        ASSERT_TRUE(container.engineStarted() && container.rendering());
    }
    application.frame();
}

// Memory that runs short as the engine is made and initialised is one error line, never an
// exception in the host, and the next initialisation finishes what that one left, so that the
// engine starts.
TEST(MetalContainer, AnInitializationThatMemoryRunsOutForIsOneLineAndTheNextInitializesTheEngine) {
    TestApplication application;
    const MetalRequested metal;
    bool failed = true;
    for (long point = 0; failed; ++point) {
        SCOPED_TRACE(point);
        TestHost host(application);
        {
            const test::ErrorLines errors("");
            {
                const test::FailingAllocation failing(point);
                EXPECT_NO_THROW(host.controller.initEngine());
                failed = test::FailingAllocation::hasFailed();
            }
            EXPECT_EQ(errors.count(), failed ? 1 : 0);
        }
        host.controller.initEngine();
        ASSERT_TRUE(host.controller.startEngine());
        host.controller.startRendering();
        application.frame();
        ASSERT_TRUE(host.container->engineStarted() && host.container->rendering());
    }
}

// A window shows the Metal container's picture the right way up, as it shows OpenGL ES's.
TEST(MetalContainer, ShowsTheTownAsTheOpenGLESContainerBesideItDoes) {
    TestApplication application;
    std::optional<MetalRequested> metal(std::in_place);
    TestHost left(application, Rect{0, 0, 160, 240});
    metal.reset();
    TestHost right(application, Rect{160, 0, 160, 240});
    ASSERT_TRUE(isMetal(left));
    ASSERT_FALSE(isMetal(right));
    left.startWithTown();
    right.startWithTown();
    left.controller.startRendering();
    application.settle(*left.container);
    application.settle(*right.container);

    const ImagePtr picture = application.window.snapshot();
    int differing = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 160; ++x) {
            differing += test::pixelAt(*picture, x, y) != test::pixelAt(*picture, x + 160, y);
        }
    }
    EXPECT_LT(differing, 160 * 240 / 50);
    EXPECT_GT(left.container->renderView()->layer()->presentCount(), 0u);
}

}  // namespace
}  // namespace orvex::maps
