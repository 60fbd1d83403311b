/*
 * Supplies two views for tests of windows: one records the touches, scrolls and layouts that reach
 * it, the other also shows a picture drawn with OpenGL ES. The touch overrides pass through one
 * private function, which appends to a public list that tests read directly. The second view has
 * no picture until its present function has been called.
 */
#pragma once

#include <GLES2/gl2.h>
#include <orvex/platform/View.h>

#include <memory>
#include <vector>

#include "platform/GLContext.h"
#include "platform/GLFrameBuffer.h"
#include "platform/GLLayer.h"

namespace orvex::test {

/// Writes down what it is told.
class RecordingView : public platform::View {
public:
    // The points are in the view's own coordinates, and fingersOnWindow also counts fingers that
    // belong to other views.
    struct Call {
        platform::TouchPhase phase;
        std::vector<platform::Point> points;
        platform::Touches touches;
        std::size_t fingersOnWindow;
    };

    // Multiple touch is on so that every finger on the view is recorded; a test of the one-finger
    // rule switches it off.
    explicit RecordingView(const platform::Rect& frame = {}) : View(frame) {
        setMultipleTouchEnabled(true);
        setScrollRecognizer([this](const auto& gesture) { scrolls.push_back(gesture); });
    }

    std::vector<platform::TouchPhase> phases() const {
        std::vector<platform::TouchPhase> all;
        for (const Call& call : calls) {
            all.push_back(call.phase);
        }
        return all;
    }

    std::vector<Call> calls;
    std::vector<platform::ScrollGesture> scrolls;
    int layoutCount = 0;

private:
    using Touches = platform::Touches;
    using TouchEvent = platform::TouchEvent;
    using Phase = platform::TouchPhase;

    void layoutSubviews() override { ++layoutCount; }
    void touchesBegan(const Touches& t, const TouchEvent& e) override { _add(Phase::Began, t, e); }
    void touchesMoved(const Touches& t, const TouchEvent& e) override { _add(Phase::Moved, t, e); }
    void touchesEnded(const Touches& t, const TouchEvent& e) override { _add(Phase::Ended, t, e); }
    void touchesCancelled(const Touches& t, const TouchEvent& e) override {
        _add(Phase::Cancelled, t, e);
    }

    // Works out the points at once, because the window goes on updating the same touch objects:
    // read later, they would give the latest position and phase.
    void _add(Phase phase, const Touches& touches, const TouchEvent& event) {
        Call& call = calls.emplace_back(Call{phase, {}, touches, event.allTouches.size()});
        for (const auto& touch : touches) {
            call.points.push_back(touch->locationInView(*this));
        }
    }
};

/// Presents a picture that is red above and blue below, with no alpha at all.
class FlagView : public RecordingView {
public:
    // Red, green, blue, alpha from the highest byte down. Alpha is FF although the picture is
    // cleared with 0, since a screenshot is expected to be opaque.
    static constexpr std::uint32_t kRed = 0xFF0000FF;
    static constexpr std::uint32_t kBlue = 0x0000FFFF;

    using RecordingView::RecordingView;

    void present(int width, int height) {
        const platform::GLContext::Scope current(_context.get());
        platform::GLFrameBuffer frameBuffer;
        frameBuffer.resize({width, height});
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.getHandle());
        // glClear obeys the scissor, which an earlier call leaves switched on, so without this
        // line the red would fill only the lower half.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // OpenGL counts rows from the bottom, so the blue goes into the lower half: rows 0 to 39
        // of a height of 80.
        glScissor(0, 0, width, height / 2);
        glClearColor(0, 0, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        _layer.present(_context, frameBuffer);
    }

    const platform::Layer* layer() const override { return &_layer; }

private:
    std::shared_ptr<platform::GLContext> _context = platform::GLContext::Create();
    platform::GLLayer _layer;
};

}  // namespace orvex::test
