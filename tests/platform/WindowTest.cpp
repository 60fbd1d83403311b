#include <orvex/platform/Window.h>

#include <endian.h>
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/TestViews.h"
#include "support/base/ErrorLines.h"
#include "support/base/FailingAllocation.h"
#include "support/base/RunTool.h"
#include "support/base/WaitUntil.h"
#include "support/platform/IsolatedApplication.h"

/// The message bus's library leaks when SDL asks it for a bus that is not there.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1";
}

namespace orvex::platform {
namespace {

using enum TouchPhase;
using test::FlagView;
using testing::ElementsAre;

/// Is set in a test that runs on a virtual display, to the folder of that display's memory.
constexpr char kScreenFolder[] = "ORVEX_TEST_SCREEN";

/// Runs the present test again on a display of its own, at 192 pixels an inch. It tells that only
/// when it has no RandR.
void rerunOnVirtualDisplay() {
    const test::TempDirectory folder;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string command =
        "env -u WAYLAND_DISPLAY SDL_NO_SIGNAL_HANDLERS=0 " + std::string(kScreenFolder) + "=" +
        folder.path() + " xvfb-run -a -s '-screen 0 640x480x24 -dpi 192 -extension RANDR -fbdir " +
        folder.path() + "' " + std::filesystem::read_symlink("/proc/self/exe").string() +
        " --gtest_filter=" + test->test_suite_name() + "." + test->name();
    EXPECT_EQ(std::system(command.c_str()), 0);
}

/// What the display shows at a pixel, as 0xRRGGBBFF. Its memory is an X window dump.
std::uint32_t screenPixel(std::size_t x, std::size_t y) {
    constexpr std::size_t kHeaderSizeField = 0;
    constexpr std::size_t kBytesPerLineField = 12;
    constexpr std::size_t kColorCountField = 19;
    constexpr std::size_t kBytesPerColor = 12;
    const std::string dump = test::readFile(std::string(getenv(kScreenFolder)) + "/Xvfb_screen0");
    const auto wordAt = [&](std::size_t offset) {
        std::uint32_t word = 0;
        std::memcpy(&word, &dump.at(offset), sizeof word);
        return word;
    };
    const auto field = [&](std::size_t index) { return be32toh(wordAt(index * 4)); };
    const std::size_t pixels = field(kHeaderSizeField) + field(kColorCountField) * kBytesPerColor;
    return wordAt(pixels + y * field(kBytesPerLineField) + x * 4) << 8 | 0xFF;
}

template <class Condition>
bool tickUntil(Condition condition) {
    return test::waitUntil([&] {
        RunLoop::Current().tick();
        return condition();
    });
}

TEST(Window, WithoutADisplayItSaysSo) {
    test::IsolatedApplication application;
    application.setEnvironment("DISPLAY", nullptr);
    application.setEnvironment("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(Window::IsDisplayAvailable());
    EXPECT_THAT([] { Window window; },
                testing::ThrowsMessage<std::runtime_error>("cannot open a window: no display"));
}

TEST(Window, ShowsLayersTakesTheMouseResizesAndCloses) {
    if (!getenv(kScreenFolder)) {
        return rerunOnVirtualDisplay();
    }
    const test::IsolatedApplication application;
    { const Window earlier({.title = "earlier"}); }
    Window window({.title = "flag", .width = 400, .height = 200});
    ASSERT_EQ(Screen::Main().scale, 2);
    EXPECT_NEAR(Screen::Main().pixelsPerInch, 192, 3);
    const auto view = std::make_shared<FlagView>();
    window.addFillingSubview(view);
    EXPECT_EQ(view->bounds(), (Rect{0, 0, 200, 100}));
    const std::string xWindow = "xdotool search --name '^flag$' ";
    test::runTool(xWindow + "windowmove --sync 0 0");

    view->present(400, 200);
    EXPECT_TRUE(tickUntil([] { return screenPixel(10, 10) == FlagView::kRed; }));
    EXPECT_TRUE(tickUntil([] { return screenPixel(399, 199) == FlagView::kBlue; }));

    const auto hasLifted = [&] {
        return !view->calls.empty() && view->calls.back().phase == Ended;
    };
    test::runTool("xdotool mousemove 40 60 mousedown 1 mousemove 140 60 mouseup 1");
    ASSERT_TRUE(tickUntil(hasLifted));
    EXPECT_THAT(view->calls.front().points, ElementsAre(Point{20, 30}));
    EXPECT_THAT(view->calls.back().points, ElementsAre(Point{70, 30}));

    view->calls.clear();
    test::runTool("xdotool mousemove 200 100 click 4");
    ASSERT_TRUE(tickUntil(hasLifted));
    EXPECT_LT(view->calls.back().points.at(0).x, view->calls.front().points.at(0).x) << "spreads";

    test::runTool(xWindow + "windowsize 600 400");
    ASSERT_TRUE(tickUntil([&] { return view->bounds().size() == Size{300, 200}; }));
    view->present(600, 400);
    EXPECT_TRUE(tickUntil([] { return screenPixel(599, 399) == FlagView::kBlue; }));
    EXPECT_TRUE(tickUntil([] { return screenPixel(599, 199) == FlagView::kRed; }));

    // No window manager is there to close it, but SDL takes this for the same request.
    std::raise(SIGTERM);
    RunLoop::Current().run();
}

TEST(Window, ASizeOrACloseThatMemoryWasTooShortForIsDoneOnceItIsBack) {
    if (!getenv(kScreenFolder)) {
        return rerunOnVirtualDisplay();
    }
    const test::IsolatedApplication application;
    Window window({.title = "sized", .width = 400, .height = 200});
    const auto view = std::make_shared<FlagView>();
    window.addFillingSubview(view);
    const test::ErrorLines waits("the window's new size waits: memory is too short for it");
    test::runTool("xdotool search --name '^sized$' windowsize --sync 600 400");
    // Every allocation of the turns that hear of the new size fails, for as long as they last.
    ASSERT_TRUE(test::waitUntil([&] {
        {
            const test::FailingAllocation failing(0, 1L << 40);
            RunLoop::Current().tick();
        }
        return waits.marked() == 1;
    }));
    EXPECT_EQ(view->bounds().size(), (Size{200, 100}));
    EXPECT_TRUE(tickUntil([&] { return view->bounds().size() == Size{300, 200}; }));

    int closes = 0;
    const std::string said(64, '.');  // too large a capture to copy the handler without memory
    window.setCloseHandler([&closes, said] { closes += !said.empty(); });
    std::raise(SIGTERM);
    {
        const test::FailingAllocation failing(0, 1L << 40);
        RunLoop::Current().tick();
    }
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(tickUntil([&] { return closes == 1; }));
}

}  // namespace
}  // namespace orvex::platform
