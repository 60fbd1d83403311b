/*
 * Checks how a window and its tree of views resize, lay out, route touches and scrolls, and
 * compose screenshots, and how those calls behave when memory runs out. Window sizes are given in
 * pixels and frames in points, related by the scale. Layout is deferred: a change of size only
 * marks a view, and the run loop's next turn or layoutIfNeeded does the work. Time comes from a
 * manual clock, so expected times are exact.
 */
#include <orvex/platform/View.h>

#include <gmock/gmock.h>
#include <orvex/platform/Screen.h>
#include <orvex/platform/Window.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/TestViews.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/ManualClock.h"
#include "support/base/ShortCalls.h"
#include "support/platform/IsolatedApplication.h"
#include "support/platform/Pixels.h"
#include "support/platform/SparedDriver.h"

namespace orvex::platform {
namespace {

using namespace std::chrono_literals;
using enum TouchPhase;
using test::FlagView;
using test::RecordingView;
using test::ShortCall;
using test::SweepShortCalls;
using testing::ElementsAre;

// The window comes last, so it is destroyed while the clock and the application still exist.
class ViewTest : public testing::Test {
protected:
    template <class Kind = RecordingView>
    std::shared_ptr<Kind> add(const Rect& frame) {
        auto view = std::make_shared<Kind>(frame);
        window.addSubview(view);
        return view;
    }

    test::ManualClock clock;
    test::IsolatedApplication application;
    // 400 x 200 pixels at scale 2 make a window of 200 x 100 points, the measure that the frames
    // in these tests use.
    Window window{{.width = 400, .height = 200, .scale = 2, .offscreen = true}};
};

// Frames change at once, but layoutSubviews waits for the run loop, so that several resizes in one
// turn cost a single layout.
TEST_F(ViewTest, ResizesFlexibleSubviewsAtOnceAndLaysThemOutOnceLater) {
    const auto fixed = add({10, 10, 50, 50});
    const auto wide = add({10, 10, 180, 50});
    wide->setAutoresizing({.flexibleWidth = true});
    window.resize(500, 300);
    // 600 pixels are 300 points, 100 more than at the start, and the flexible width takes them
    // all: 180 + 100 = 280.
    window.resize(600, 400);
    EXPECT_EQ(fixed->frame(), (Rect{10, 10, 50, 50}));
    EXPECT_EQ(wide->frame(), (Rect{10, 10, 280, 50}));
    EXPECT_EQ(wide->layoutCount, 0);

    RunLoop::Current().tick();
    // Moves the view without changing its size, which calls for no new layout.
    wide->setFrame({0, 0, 280, 50});
    RunLoop::Current().tick();
    EXPECT_EQ(wide->layoutCount, 1);
    EXPECT_EQ(fixed->layoutCount, 0);

    fixed->setFrame({0, 0, 5, 5});
    window.layoutIfNeeded();
    // The layout has already been done by layoutIfNeeded, so this turn must not repeat it.
    RunLoop::Current().tick();
    EXPECT_EQ(fixed->layoutCount, 1);
}

// The views are nested, so a resize that changed frames while still allocating could stop with the
// outer one done and the inner one not.
TEST_F(ViewTest, AResizeThatMemoryIsTooShortForChangesNoFrameAndTheSameResizeIsWhole) {
    const auto wide = add({10, 10, 180, 50});
    wide->setAutoresizing({.flexibleWidth = true});
    const auto inner = std::make_shared<RecordingView>(Rect{0, 0, 180, 50});
    inner->setAutoresizing({.flexibleWidth = true});
    wide->addSubview(inner);
    const auto widths = [&] {
        return std::vector{window.frame().width, wide->frame().width, inner->frame().width};
    };
    for (long allowed = 0;; ++allowed) {
        bool failed = false;
        {
            const test::FailingAllocation failing(allowed, 1 << 20);
            try {
                window.resize(600, 400);
            } catch (const std::bad_alloc&) {
            }
            failed = test::FailingAllocation::hasFailed();
        }
        if (failed) {
            // The window's own width counts too: if it kept the new size, repeating the resize
            // would look like no change and the subviews would stay behind.
            EXPECT_THAT(widths(), ElementsAre(200, 180, 180)) << allowed;
        }
        window.resize(600, 400);
        EXPECT_THAT(widths(), ElementsAre(300, 280, 280)) << allowed;
        if (!failed) {
            break;
        }
        // Back to the start, so that each round resizes from the same frames: 200, 180 and 180
        // points.
        window.resize(400, 200);
    }
}

// A width that is only adjusted by the difference between old and new would be lost here: infinity
// taken from infinity is NaN, and each later sum stays NaN. The inner view must be back at 80 with
// the next finite size.
TEST_F(ViewTest, AFlexibleSubviewRecoversFromASizeThatIsNotFinite) {
    const auto outer = add({0, 0, 100, 50});
    const auto inner = std::make_shared<View>(outer->bounds());
    inner->setAutoresizing({.flexibleWidth = true});
    outer->addSubview(inner);
    for (const double width : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        outer->setFrame({0, 0, width, 50});
        outer->setFrame({0, 0, 80, 50});
        EXPECT_EQ(inner->frame().width, 80) << width;
    }
}

TEST_F(ViewTest, AWindowLosesNoPixelToItsScale) {
    for (const double scale : {1.1, 1.5, 2.625, 3.0}) {
        Window scaled({.scale = scale, .offscreen = true});
        const auto view = std::make_shared<View>();
        scaled.addFillingSubview(view);
        for (unsigned pixels = 1; pixels < 2000; ++pixels) {
            scaled.resize(pixels, 10);
            // The conversion to unsigned truncates, as a view does that sizes its surface from its
            // bounds. Pixels divided by scale and multiplied again may end just below the whole
            // number, and 2.9999 would become 2. Screen::Main() has to carry the scale of the
            // window made above.
            ASSERT_EQ(unsigned(view->bounds().width * Screen::Main().scale), pixels) << scale;
        }
    }
}

TEST_F(ViewTest, ATouchStaysOneObjectAndWithTheViewThatItBeganOn) {
    const auto left = add({0, 0, 100, 100});
    const auto right = add({100, 10, 100, 90});
    window.sendTouches(Began, {{7, {20, 30}}, {8, {120, 30}}});
    clock.advance(250ms);
    // Finger 7 moves onto the right view but still belongs to the left one. Finger 99 never began,
    // so nobody hears of it.
    window.sendTouches(Moved, {{7, {150, 50}}, {99, {1, 1}}});

    ASSERT_THAT(left->phases(), ElementsAre(Began, Moved));
    // Compares the touch objects themselves: a view may recognise a finger by its object for as
    // long as it is down.
    EXPECT_EQ(left->calls[0].touches, left->calls[1].touches);
    EXPECT_THAT(left->calls[1].points, ElementsAre(Point{150, 50}));
    // The clock starts at 3600 seconds and was advanced by 250 ms.
    EXPECT_DOUBLE_EQ(left->calls[1].touches[0]->timestamp, 3600.25);
    ASSERT_THAT(right->phases(), ElementsAre(Began));
    // The position on the window less the view's origin: 120 - 100 and 30 - 10.
    EXPECT_THAT(right->calls[0].points, ElementsAre(Point{20, 20}));
    // This is the object recorded at the beginning, read after the other finger's move. It has
    // been updated since, and a finger that did not move is Stationary.
    EXPECT_EQ(right->calls[0].touches[0]->phase, Stationary);

    window.sendTouches(Ended, {{7, {150, 50}}});
    // The finger is already gone, so a second end is not delivered.
    window.sendTouches(Ended, {{7, {150, 50}}});
    window.sendTouches(Cancelled, {{8, {120, 30}}});
    EXPECT_THAT(left->phases(), ElementsAre(Began, Moved, Ended));
    // The finger being lifted is still counted, together with finger 8; when that one is cancelled
    // it is alone.
    EXPECT_EQ(left->calls.back().fingersOnWindow, 2);
    EXPECT_EQ(right->calls.back().phase, Cancelled);
    EXPECT_EQ(right->calls.back().fingersOnWindow, 1);
}

TEST_F(ViewTest, TheFrontViewTakesOneFingerUnlessItWantsMoreAndMayGoMeanwhile) {
    const auto back = add({0, 0, 200, 100});
    auto front = add({0, 0, 100, 100});
    front->setMultipleTouchEnabled(false);
    window.sendTouches(Began, {{1, {10, 10}}, {2, {20, 20}}});
    // The later view lies in front. It takes the first finger, and the second is dropped and not
    // passed on to the view behind.
    EXPECT_THAT(front->calls.at(0).points, ElementsAre(Point{10, 10}));

    front->removeFromSuperview();
    // Gives up the test's own reference as well, so the end of the touch arrives for a view that
    // nothing here keeps alive. The view behind must not receive it instead.
    front.reset();
    window.sendTouches(Ended, {{1, {10, 10}}});
    EXPECT_TRUE(back->calls.empty());
}

TEST_F(ViewTest, AScreenshotShowsEachLayersLastPictureInItsPlace) {
    const auto view = add<FlagView>({150, 20, 100, 40});
    // Without a presented layer there is neither a picture nor a time.
    EXPECT_FALSE(window.snapshot());
    EXPECT_FALSE(window.lastPresentTime());

    view->present(10, 10);
    clock.advance(1s);
    // Replaces the small picture: the screenshot and the present time must both come from the last
    // one.
    view->present(200, 80);
    EXPECT_EQ(window.lastPresentTime(), clock.steadyNow());
    {
        // A host that waits for the map to settle asks while memory may be short.
        const test::FailingAllocation failing(0);
        EXPECT_EQ(window.lastPresentTime(), clock.steadyNow());
    }

    // The snapshot has to make a context current by itself and not rely on one left over from
    // drawing.
    GLContext::ClearCurrent();
    const ImagePtr picture = window.snapshot();
    ASSERT_EQ(picture->width(), 400);
    ASSERT_EQ(picture->height(), 200);
    // At scale 2 the frame covers x 300 to 399 and y 40 to 119. The four samples lie at its
    // corners, just inside and just outside, and show an error of a single pixel. What no layer
    // covers is opaque black.
    EXPECT_EQ(test::pixelAt(*picture, 299, 40), 0x000000FF);
    EXPECT_EQ(test::pixelAt(*picture, 300, 40), FlagView::kRed);
    EXPECT_EQ(test::pixelAt(*picture, 399, 119), FlagView::kBlue);
    EXPECT_EQ(test::pixelAt(*picture, 399, 120), 0x000000FF);
}

// The host gets null and no exception, and exactly one error line: none would hide the cause, and
// more would repeat it.
TEST_F(ViewTest, AScreenshotThatMemoryRunsOutForIsNullWithOneLineAndTheNextIsWhole) {
    add<FlagView>({150, 20, 100, 40})->present(200, 80);
    GLContext::ClearCurrent();
    test::LogCapture log;
    long points = 0;
    for (bool failed = true; failed; ++points) {
        log.clear();
        ImagePtr picture;
        {
            const test::FailingAllocation failing(points);
            EXPECT_NO_THROW(picture = window.snapshot()) << points;
            failed = test::FailingAllocation::hasFailed();
        }
        const auto errors = std::ranges::count_if(
            log.lines(), [](const std::string& line) { return line.starts_with("[E]"); });
        if (failed) {
            EXPECT_FALSE(picture) << points;
            EXPECT_EQ(errors, 1) << points;
        } else {
            ASSERT_TRUE(picture) << points;
            EXPECT_EQ(errors, 0);
            EXPECT_EQ(test::pixelAt(*picture, 300, 40), FlagView::kRed);
            EXPECT_EQ(test::pixelAt(*picture, 399, 119), FlagView::kBlue);
        }
        // Whatever failed, the next screenshot is whole.
        const ImagePtr next = window.snapshot();
        ASSERT_TRUE(next) << points;
        EXPECT_EQ(test::pixelAt(*next, 300, 40), FlagView::kRed) << points;
    }
    // The layers' list, the canvas, each layer's read-back and the picture made of them.
    EXPECT_GE(points, 4);
}

/// Every frame of the tree, with its subviews, from back to front.
std::string Describe(const View& view) {
    const Rect& frame = view.frame();
    std::string text = "(" + std::to_string(frame.x) + " " + std::to_string(frame.y) + " " +
                       std::to_string(frame.width) + " " + std::to_string(frame.height);
    for (const auto& subview : view.subviews()) {
        // Subviews are written in stacking order inside their parent's brackets, so a change of
        // parent or of order shows as well as a change of frame.
        text += Describe(*subview);
    }
    return text + ")";
}

// The rows share one tree and run in order, so each starts from what the rows before it left:
// loose is added before it is removed, and inner leaves wide for the window.
TEST_F(ViewTest, EachCallOfAViewThatMemoryRunsOutForAnswersAsItsHeaderSays) {
    const test::SparedDriver driver;
    const auto wide = add({10, 10, 180, 50});
    wide->setAutoresizing({.flexibleWidth = true});
    const auto inner = std::make_shared<RecordingView>(Rect{0, 0, 180, 50});
    inner->setAutoresizing({.flexibleWidth = true});
    wide->addSubview(inner);
    const auto flag = add<FlagView>({150, 20, 100, 40});
    flag->present(200, 80);
    GLContext::ClearCurrent();
    const auto loose = std::make_shared<RecordingView>(Rect{1, 2, 3, 4});
    const auto tree = [&] { return Describe(window); };
    bool wider = false;
    const auto laidOut = [&] { return std::to_string(wide->layoutCount) + tree(); };
    std::shared_ptr<View> hit;
    std::vector<PlacedLayer> layers;
    ImagePtr picture;

    const ShortCall calls[] = {
        {"setFrame", true,
         [&] {
             // Alternates between two widths so that every call is a real change, which must reach
             // the flexible view inside or leave both as they were.
             wide->setFrame({0, 0, (wider = !wider) ? 300.0 : 180.0, 50});
         },
         tree},
        {"addSubview", true, [&] { window.addSubview(loose); }, tree},
        {"insertSubview", true, [&] { window.insertSubview(inner, 0); }, tree},
        {"removeFromSuperview", true, [&] { loose->removeFromSuperview(); }, tree},
        {"setNeedsLayout", true, [&] { wide->setNeedsLayout(); },
         [&] {
             // The mark itself cannot be seen, so the loop is turned and the layouts counted: a
             // call that failed must not have caused one.
             RunLoop::Current().tick();
             return laidOut();
         }},
        {"layoutIfNeeded", false, [&] { window.layoutIfNeeded(); }, laidOut, true,
         [&] {
             // Changes the size first, as layoutIfNeeded would otherwise find nothing to do.
             wide->setFrame({0, 0, (wider = !wider) ? 300.0 : 180.0, 50});
         }},
        {"hitTest", false,
         [&] {
             // By now inner lies in the window at index 0, behind wide, so wide is the front view
             // at this point.
             hit = window.hitTest({20, 20});
         },
         tree, false},
        {"setScrollRecognizer", false, [&] { loose->setScrollRecognizer([](const auto&) {}); },
         tree, false},
        {"placedLayers", true, [&] { layers = window.placedLayers(); }, tree},
        {"lastPresentTime", false, [&] { (void)window.lastPresentTime(); }, tree, false},
        {"snapshot", false, [&] { picture = window.snapshot(); }, tree},
    };
    for (const ShortCall& call : calls) {
        SweepShortCalls(call);
    }
    // Once memory is back, each did what it was asked.
    EXPECT_EQ(hit, wide);
    // Of all the views only the flag has a layer.
    EXPECT_EQ(layers.size(), 1u);
    ASSERT_TRUE(picture);
    EXPECT_EQ(test::pixelAt(*picture, 300, 40), FlagView::kRed);
    // Inserting a view that already has a parent moves it, without a removal by the caller.
    EXPECT_EQ(inner->superview(), &window);
    // Clears layouts still waiting from the sweep, so that the count below starts from a settled
    // tree.
    RunLoop::Current().tick();
    const int layouts = wide->layoutCount;
    wide->setFrame({0, 0, (wider = !wider) ? 300.0 : 180.0, 50});
    bool threw = false;
    try {
        // What a layout pass that ran short did not reach waits for the next turn.
        const test::FailingAllocation failing(0, 1L << 40);
        window.layoutIfNeeded();
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    EXPECT_FALSE(threw);
    RunLoop::Current().tick();
    // Exactly one more, whether it was done in the short pass or in the turn after it: no layout
    // is lost and none is done twice.
    EXPECT_EQ(wide->layoutCount, layouts + 1);
}

TEST_F(ViewTest, EachCallOfAWindowThatMemoryRunsOutForAnswersAsItsHeaderSays) {
    const auto filling = std::make_shared<RecordingView>();
    const auto scrolled = add({0, 0, 100, 100});
    const auto tree = [&] { return Describe(window); };
    const auto scrolls = [&] { return std::to_string(scrolled->scrolls.size()) + tree(); };
    const auto touches = [&] { return std::to_string(scrolled->calls.size()) + tree(); };
    bool began = false;
    bool touching = false;
    const std::vector<Contact> finger{{1, {10, 10}}};
    double scale = 0;
    // A window that could not be made leaves the screen as it was.
    const Screen kept = Screen::Main();
    // Making a window changes the global screen. This runs before each attempt and once after the
    // sweep, so that a changed screen is the work of that attempt alone.
    const auto keepScreen = [&] { Screen::Main() = kept; };
    const auto screen = [] {
        return std::to_string(Screen::Main().scale) + " " +
               std::to_string(Screen::Main().pixelsPerInch);
    };

    const ShortCall calls[] = {
        {"addFillingSubview", true, [&] { window.addFillingSubview(filling); }, tree},
        {"sendScroll", false,
         [&] {
             using enum ScrollGesture::State;
             // Inside this block Began and Ended are those of ScrollGesture::State and hide the
             // touch phases. They alternate so that each gesture which began is also ended.
             window.sendScroll({20, 20}, {(began = !began) ? Began : Ended, {5, -10}});
         },
         scrolls},
        {"Screen::Main", false, [&] { scale = Screen::Main().scale; }, tree, false},
        {"sendTouches", false,
         [&] { window.sendTouches((touching = !touching) ? Began : Ended, finger); }, touches},
        {"Window", true,
         [] { const Window other({.width = 300, .height = 100, .scale = 3, .offscreen = true}); },
         screen, true, keepScreen},
    };
    for (const ShortCall& call : calls) {
        SweepShortCalls(call);
    }
    keepScreen();
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(filling->superview(), &window);
    EXPECT_EQ(filling->frame(), window.bounds());
    // The filling view keeps to the window after the sweep: 600 x 300 pixels at scale 2 are 300 x
    // 150 points.
    window.resize(600, 300);
    EXPECT_EQ(filling->frame(), (Rect{0, 0, 300, 150}));
}

// Scopes can nest, as when a view draws while its host has a context of its own current: leaving
// the inner one must restore the host's.
TEST(GLContextScope, GivesTheOuterContextBack) {
    const auto outer = GLContext::Create();
    const auto inner = GLContext::Create();
    ASSERT_TRUE(outer->makeCurrent());
    {
        const GLContext::Scope scope(inner.get());
        EXPECT_TRUE(scope && inner->isCurrent());
    }
    EXPECT_TRUE(outer->isCurrent());
    // A scope without a context converts to false, so a caller can test it before drawing.
    EXPECT_FALSE(GLContext::Scope(nullptr));
}

}  // namespace
}  // namespace orvex::platform
