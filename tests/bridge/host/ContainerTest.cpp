/*
 * Drives view containers through making, starting, rendering, stopping and destruction, and checks
 * what each step announces, draws and tells the engine. A container's engine has to be initialized
 * before it starts, and started before rendering is announced. What happens inside is read from
 * outside: notifications, captured log lines, the layer's count of presented pictures and the
 * pixels of the window. Time passes only when a test asks the application for a frame, so a test
 * decides what happens between two frames. Several tests put two containers in one window, because
 * the start of one pauses the other.
 */
#include <GLES2/gl2.h>
#include <gmock/gmock.h>
#include <orvex/maps.h>

#include <filesystem>
#include <set>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "bridge/host/GLMapContainer.h"
#include "platform/GLLayer.h"
#include "support/base/LogCapture.h"
#include "support/host/TestHost.h"
#include "support/platform/Pixels.h"

namespace orvex::maps {
namespace {

using namespace std::chrono_literals;
using platform::TouchPhase;
using test::TestApplication;
using test::TestHost;
using testing::ElementsAre;
using testing::IsEmpty;

/// Writes down every container's notifications, without the "Zel" and "Engine" of their names.
class Notifications {
public:
    Notifications() {
        for (const std::string name :
             {"Started", "CreateConfigs", "Stopped", "RenderingStarted", "RenderingStopped",
              "StopDrawingOthers", "WillDestroy", "DidDestroy", "ViewResized"}) {
            // "Started" is observed as "ZelEngineStarted", but "ViewResized" as "ZelViewResized".
            // The callback holds `this`, so the object must stay where it was made.
            _observations.push_back(platform::NotificationCenter::Default().addObserver(
                (name == "ViewResized" ? "Zel" : "ZelEngine") + name, nullptr,
                [this, name](auto&) { _heard.push_back(name); }));
        }
    }

    // Leaves the list empty, so each check sees just what was announced since the one before.
    std::vector<std::string> take() { return std::exchange(_heard, {}); }

private:
    std::vector<std::string> _heard;
    // Declared after `_heard`, so the observations are destroyed before the list that their
    // callbacks write to.
    std::vector<platform::NotificationCenter::Observation> _observations;
};

std::uint64_t presentCount(const TestHost& host) {
    return host.container->renderView()->layer()->presentCount();
}

/// Whether a frame presents a picture, when it is asked for one.
bool draws(TestHost& host) {
    // The frame runs for the whole application, so other containers may present too. The count
    // compared is this host's own.
    const std::uint64_t before = presentCount(host);
    host.container->getEngine()->needDrawing();
    host.application.frame();
    return presentCount(host) > before;
}

TEST(Container, EachStepIsAnnouncedOnceAndOnlyInItsTurn) {
    TestApplication application;
    Notifications heard;
    auto container = std::make_shared<OXViewContainer>(Rect{0, 0, 100, 80});

    // Out of turn: the engine is asked to start before it is initialized, and rendering before the
    // engine runs. None of the five calls may announce a start or a stop.
    container->startEngine();
    container->initEngine();
    container->startRendering();
    container->stopRendering();
    container->stopEngine();
    EXPECT_THAT(heard.take(), ElementsAre("StopDrawingOthers"));

    container->startEngine();
    container->initEngine();
    container->startRendering();
    // A repeated call finds rendering under way and adds nothing, so the list ends with a single
    // RenderingStarted.
    container->startRendering();
    EXPECT_THAT(heard.take(), ElementsAre("StopDrawingOthers", "Started", "CreateConfigs",
                                          "StopDrawingOthers", "RenderingStarted"));
    EXPECT_TRUE(container->engineStarted() && container->rendering());

    // Stopping the engine does not stop rendering. The flag stays set, even over a frame, until
    // stopRendering() is called.
    container->stopEngine();
    application.frame();
    EXPECT_TRUE(container->rendering());
    container->stopRendering();
    EXPECT_FALSE(container->rendering());
    EXPECT_THAT(heard.take(), ElementsAre("Stopped", "RenderingStopped"));

    container->startEngine();
    container->startRendering();
    // Throws away what the restart announced, so that the next check holds the destruction alone.
    heard.take();
    // Destroyed while rendering, with the test's pointer as the last owner. The frame that follows
    // has to run without it.
    container.reset();
    EXPECT_THAT(heard.take(), ElementsAre("WillDestroy", "DidDestroy")) << "frames do not hold it";
    application.frame();

    // Without an engine, WillDestroy is not announced.
    std::make_shared<OXViewContainer>().reset();
    EXPECT_THAT(heard.take(), ElementsAre("DidDestroy"));
}

TEST(Container, AResizeIsTakenAtOnceWhileRenderingAndOtherwiseIsOwed) {
    TestApplication application;
    TestHost host(application);
    host.start();
    // Lets the first layout pass before anything is listened to, so its resize is not mistaken for
    // the one under test.
    application.frame();
    Notifications heard;
    const auto engineSize = [&] { return host.container->getEngine()->getViewSize(); };

    application.window.resize(200, 3);
    application.frame();
    EXPECT_THAT(heard.take(), ElementsAre("ViewResized"));
    // A height of 3 reaches the engine as 4, yet the odd 2001 of the machine test below stays as
    // it is: small sizes are raised, not rounded.
    EXPECT_EQ(engineSize(), base::toolkit::SizeU(200, 4));

    // A layout that leaves the size as it was announces nothing.
    host.container->renderView()->setNeedsLayout();
    application.frame();
    EXPECT_THAT(heard.take(), IsEmpty());

    host.controller.stopRendering();
    // No ViewResized comes with this frame, because rendering is stopped. It is made up for in
    // startRendering(), after the others are told to stop and before RenderingStarted.
    application.window.resize(64, 48);
    application.frame();
    host.controller.startRendering();
    EXPECT_THAT(heard.take(), ElementsAre("RenderingStopped", "StopDrawingOthers", "ViewResized",
                                          "RenderingStarted"));
    EXPECT_EQ(engineSize(), base::toolkit::SizeU(64, 48));
}

TEST(Container, ASurfaceThatCannotBeMadeFailsTheStartAndNoMore) {
    TestApplication application;
    // A width of a million points is beyond what the surface can be made with, so startEngine()
    // throws, not initEngine().
    TestHost host(application, Rect{0, 0, 1e6, 10});
    host.controller.initEngine();
    EXPECT_THAT([&] { host.controller.startEngine(); },
                testing::ThrowsMessage<OXInitializeException>("Failed to create RenderBuffer"));
    EXPECT_FALSE(host.controller.engineStarted());

    // The failed start leaves the engine usable: with a smaller frame the same container starts
    // without a second initEngine().
    host.container->setFrame({0, 0, 50, 10});
    host.controller.startEngine();
    EXPECT_TRUE(host.controller.engineStarted());
}

TEST(Container, TellsTheEngineOfTheMachine) {
    TestApplication application(1125, 2001, 3);
    // Bundle, screen and device are set before the host is made, so that they are in place when
    // the engine is told of them.
    platform::Application::Shared().setMainBundle(
        {.identifier = "org.example", .shortVersion = "2.3.0", .version = "41"});
    platform::Screen::Main().pixelsPerInch = 0;
    platform::Device::Current().modelCode = 45;
    platform::Device::Current().modelName = "slate";
    platform::Device::Current().osVersion = {6, 1, 2};
    TestHost host(application);
    host.controller.setServiceSettings({.appKey = "key"});
    host.start();

    // The container measures in points and the engine in pixels: 1125 / 3 = 375 and 2001 / 3 =
    // 667.
    EXPECT_EQ(host.container->bounds().size(), (Size{375, 667}));
    EXPECT_EQ(host.container->getEngine()->getViewSize(), base::toolkit::SizeU(1125, 2001));
    const app::AppInfo& info = host.container->getEngine()->getAppInfo();
    EXPECT_EQ(info.appName, "org.example");
    EXPECT_EQ(info.appKey, "key");
    EXPECT_EQ(info.appVersion, "2.3.0(41)");
    EXPECT_EQ(info.performanceLevel, app::PerformanceLevel::Normal);
    EXPECT_EQ(info.systemInfo.deviceName, "slate");
    EXPECT_EQ(info.systemInfo.osVersion, "os:6.1.2");
    // The engine is told 1.5 where the screen's scale is 3, and 100 where the screen gives 0
    // pixels per inch.
    EXPECT_EQ(info.deviceInfo.display.displayScale, 1.5);
    EXPECT_EQ(info.deviceInfo.display.pixelsPerInch, 100);
    // A device record left as it is asks for Vulkan, which the map does not draw through.
    EXPECT_EQ(info.deviceInfo.renderer.deviceType, graphics::device::GraphicsDeviceType::OpenGLES);
    EXPECT_EQ(info.paths.cacheDirectoryPath, application.isolated.home().path("cache/org.example"));
}

TEST(Container, ANewBuildOfTheApplicationClearsTheCachedConfigurations) {
    TestApplication application;
    const struct {
        const char* version;
        bool hasConfig;
        const char* line;
        bool keepsConfig;
    } runs[] = {
        {"1", true, "] First run.", true},
        {"1", true, "] Not first run.", true},
        {"2", true, "] Clear config caches", false},
        {"3", false, "] Clear config caches failed", false},
    };
    // All runs share one home directory, so each is compared with the version that the run before
    // it left there. A new version differs from it and clears the configurations.
    const test::TempDirectory& home = application.isolated.home();
    for (const auto& run : runs) {
        platform::Application::Shared().setMainBundle({.identifier = "a", .version = run.version});
        // The last run writes no configuration, and the run before has removed the directory.
        // Clearing then finds nothing to remove and logs that it failed.
        if (run.hasConfig) {
            home.write("cache/a/config/view", "");
        }
        const test::LogCapture log;
        OXViewContainer({0, 0, 8, 8}).initEngine();
        // Matching the end of the line keeps "Clear config caches" apart from the same words
        // followed by "failed".
        EXPECT_THAT(log.lines(), testing::Contains(testing::EndsWith(run.line)));
        EXPECT_EQ(std::filesystem::exists(home.path("cache/a/config")), run.keepsConfig);
    }
}

TEST(Container, ScrollingNeedsASystemThatIsRecentByComponents) {
    TestApplication application;
    // 13.10 is newer than 13.4 by components, though as a decimal or as text it would sort lower.
    // 9.9 is older, though as text it would sort higher.
    for (const auto& [version, scrolls] :
         {std::pair("13.3", false), {"13.4", true}, {"13.10", true}, {"9.9", false}}) {
        platform::Device::Current().systemVersion = version;
        EXPECT_EQ(bool(OXViewContainer().renderView()->scrollRecognizer()), scrolls) << version;
    }
}

TEST(Container, DrawsOnlyWhileTheApplicationIsActiveAndByATimerOnAnOldSystem) {
    TestApplication application;
    platform::Device::Current().systemVersion = "3.0";
    TestHost host(application);
    host.startWithTown();
    // Two frames at 60 a second last 33.3 ms, so nothing is presented after 33 ms and the first
    // picture comes with the next millisecond. The cast to a reference throws if the view is of
    // another kind.
    dynamic_cast<bridge::GLMapContainer&>(*host.container->renderView())
        .setAnimationFrameInterval(2);
    application.frame(33ms);
    EXPECT_EQ(presentCount(host), 0);
    application.frame(1ms);
    EXPECT_EQ(presentCount(host), 1);

    const test::LogCapture log;
    platform::Application::Shared().setState(platform::ApplicationState::Background);
    host.container->getEngine()->needDrawing();
    // 40 ms is longer than one interval and shorter than two, so the timer comes once and the
    // refusal is logged once.
    application.frame(40ms);
    EXPECT_EQ(presentCount(host), 1);
    EXPECT_EQ(log.count("Skip rendering because the application is not in active state."), 1);
}

TEST(Container, AnotherOnesStartPausesItUntilItsOwnStartRendering) {
    TestApplication application;
    TestHost left(application, Rect{0, 0, 160, 240});
    TestHost right(application, Rect{160, 0, 160, 240});
    left.startWithTown();
    right.startWithTown();
    // The start of `right` has paused `left`, which still counts as rendering but neither draws
    // nor takes touches.
    EXPECT_FALSE(draws(left));
    const test::LogCapture log;
    // The point (10, 10) lies within the left container, whose frame covers x from 0 to 160.
    application.window.sendTouches(TouchPhase::Began, {{1, {10, 10}}});
    EXPECT_EQ(log.count("Touch event ignored"), 1);

    // This resumes `left` without pausing `right`, because rendering was already on and is not
    // announced anew.
    left.controller.startRendering();
    EXPECT_TRUE(draws(left));
    EXPECT_TRUE(draws(right));

    // A stop first makes this a real start, which tells the others to stop and so pauses `right`.
    left.controller.stopRendering();
    left.controller.startRendering();
    EXPECT_FALSE(draws(right));
}

TEST(Container, DrawsStraightIntoItsLayersPicture) {
    TestApplication application;
    TestHost host(application, Rect{0, 0, 64, 48});
    host.start();
    application.frame();
    auto& container = dynamic_cast<bridge::GLMapContainer&>(*host.container->renderView());
    const auto colorAttachment = [&](GLenum what) {
        // OpenGL leaves the value untouched when a query fails. This starts at -1 and `shown` at
        // -2, so two failed queries could not pass as equal.
        GLint value = -1;
        container.runOnDevice([&] {
            // The container's own binding is put back afterwards, so that looking at the
            // framebuffer does not disturb its drawing.
            GLint bound = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
            glBindFramebuffer(GL_FRAMEBUFFER, container.mainFrameBufferObject());
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, what,
                                                  &value);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        });
        return value;
    };
    EXPECT_EQ(colorAttachment(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_TEXTURE);
    GLint shown = -2;
    container.runOnDevice([&] {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // Binds the texture that the layer shows, whose name is then read back and compared with
        // the framebuffer's attachment.
        dynamic_cast<const platform::GLLayer&>(*container.layer()).bindPicture();
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &shown);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    });
    EXPECT_EQ(colorAttachment(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME), shown);
}

TEST(Container, TwoDrawTheSamePictureWhateverTheOtherDoesMeanwhile) {
    TestApplication application;
    TestHost left(application, Rect{0, 0, 100, 240});
    TestHost right(application, Rect{160, 0, 160, 240});
    const auto leftMap = left.startWithTown();
    right.startWithTown();
    // Needed because the start of `right` paused this one. Both draw from here on.
    left.controller.startRendering();
    application.frame();

    // Each of these comes when the other container's context was the last to be used.
    left.container->setFrame({0, 0, 160, 240});
    left.controller.resizeSubView(leftMap, {0, 0, 160, 240});
    application.frame();
    left.controller.stopEngine();
    left.startWithTown();
    // The restart of `left` has paused `right`, which would otherwise keep an older picture.
    right.controller.startRendering();
    application.settle(*left.container);
    application.settle(*right.container);

    const ImagePtr picture = application.window.snapshot();
    // Guards the comparison: two blank halves would be equal too, but would not have more than 20
    // colours.
    std::set<std::uint32_t> colors;
    int differing = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 160; ++x) {
            colors.insert(test::pixelAt(*picture, x, y));
            // The containers lie side by side, so a pixel at x on the left belongs to the one at x
            // + 160 on the right. Up to a tenth of the 38400 pairs may differ.
            differing += test::pixelAt(*picture, x, y) != test::pixelAt(*picture, x + 160, y);
        }
    }
    EXPECT_GT(colors.size(), 20);
    EXPECT_LT(differing, 160 * 240 / 10) << "only labels may differ, by their order of arrival";
}

}  // namespace
}  // namespace orvex::maps
