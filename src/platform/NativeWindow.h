#pragma once

#include <orvex/platform/Screen.h>
#include <orvex/platform/View.h>

#include <memory>
#include <span>
#include <string>

#include "base/toolkit/Size.h"

struct SDL_Window;
union SDL_Event;

namespace orvex::platform {

class MouseTouches;
class TouchRouter;

/// A window of the desktop: all that this layer asks of SDL. Frame thread only.
class NativeWindow {
public:
    /// What has happened to the window itself.
    struct Changes {
        bool resized = false;
        bool exposed = false;
        bool closeRequested = false;
    };

    static bool IsDisplayAvailable();

    /// Throws `std::runtime_error`, with the reason.
    NativeWindow(const std::string& title, const base::toolkit::SizeU& pixels, TouchRouter& router,
                 MouseTouches& mouse);
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
    ~NativeWindow();

    /// The screen that it is on. With a `scale` of 0, the one that suits that screen.
    Screen describeScreen(double scale) const;

    base::toolkit::SizeU getPixelSize() const;
    void setPixelSize(const base::toolkit::SizeU& pixels);

    /// Passes on the input that has come, and returns the changes since the last call.
    Changes pumpEvents();

    /// Leaves the thread's current context as it was.
    void show(std::span<const PlacedLayer> layers);

private:
    struct Closer {
        void operator()(SDL_Window* window) const;
    };

    /// SDL measures in pixels on some window systems, and in larger units on others.
    double _pixelsPerUnit() const;
    Point _toPoints(int x, int y) const;

    void _handle(const SDL_Event& event);
    void _handleWindowEvent(const SDL_Event& event);
    void _handleButton(const SDL_Event& event);
    void _handleFinger(TouchPhase phase, const SDL_Event& event);

    std::unique_ptr<SDL_Window, Closer> _window;
    TouchRouter& _router;
    MouseTouches& _mouse;
    Changes _changes;
};

}  // namespace orvex::platform
